// A site on four computers, tested as one. Each computer is a network namespace of the test's
// own (tests/support/net_hosts.h) with its own site folder, settings and runtime folder: host A
// runs PostgreSQL (a private cluster listening on A's address, password login), host B the I/O
// server (zemtra), the event-manager stand-in and the panel simulator (a 4420p at address 7 on a
// pseudo-terminal), hosts C and D a monitoring client each (as oskeln builds it, driven by
// lines: station_host). Every table is on A; B and the stations reach each other only by their
// addresses, in TCP/IP mode, with sealed commands.
//
// Checked: a card read is listed at both stations; an acknowledgement at one is seen at the
// other; a door command and a new card from a station's host reach the panel through the I/O
// server; an unsealed, a replayed and a foreign command are refused and logged, never run; a
// station cut off for 20 s catches up without losing an event or an acknowledgement; a stopped
// database is reported by every program that uses it, the event read meanwhile is listed once it
// is back, and the site carries on. The suite's ports are moved, as a site may move them.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "common/pxtables/pxtables.h"
#include "tables/door_cards.h"
#include "tests/client/events/event_rows.h"
#include "tests/client/shell/station_site.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_rows.h"
#include "tests/support/net_hosts.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_site.h"
#include "tests/tools/eventmgr/eventmgr_run.h"

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvessa::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRoadMs = 30000;
constexpr int kCutMs = 20000;
constexpr const char *kDoor = "Net@APM@Door1";
constexpr const char *kDbPassword = "Wq4-site-db-Zr8";
constexpr const char *kCommandKey = "the site's long command secret, the same on every computer";
// Moved from 124 and 123, the same on every computer; the stations listen on a port of their own.
constexpr int kIOServerPort = 1124, kEventManagerPort = 1123, kEventClientPort = 1125;

QStringList strings(const std::vector<std::string> &texts) {
    QStringList list;
    for (const std::string &t : texts)
        list << QString::fromStdString(t);
    return list;
}

// A listed event as a station tells it.
struct Listed {
    std::string handle, point, card;
    bool acknowledged = false;
};

// A station on its computer: station_host in the host's namespace.
class Station {
public:
    Station(const QStringList &launcher) {
        process_.setProgram(launcher.front());
        process_.setArguments(launcher.mid(1) << STATION_HOST);
        process_.start();
    }
    ~Station() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The lines from the request's answer up to the one starting with `last`; empty after the time.
    std::vector<std::string> ask(const std::string &request, const std::string &last, int ms = 10000) {
        const std::size_t from = out_.size();
        if (!request.empty()) {
            process_.write((request + "\n").c_str());
            process_.waitForBytesWritten(2000);
        }
        std::vector<std::string> lines;
        const bool done = waitFor(
            [&] {
                out_ += process_.readAllStandardOutput().toStdString();
                lines.clear();
                std::istringstream in(out_.substr(from));
                for (std::string line; std::getline(in, line);) {
                    lines.push_back(line);
                    if (line.starts_with(last))
                        return true;
                }
                return false;
            },
            ms);
        return done ? lines : std::vector<std::string>{};
    }
    std::vector<Listed> list() {
        std::vector<Listed> events;
        for (const std::string &line : ask("list", "end")) {
            std::istringstream in(line);
            std::string word, acked;
            Listed e;
            if (in >> word >> e.handle >> e.point >> e.card >> acked && word == "event") {
                e.acknowledged = acked == "1";
                events.push_back(e);
            }
        }
        return events;
    }
    // Whether the station lists the event (acknowledged, when asked), within the time.
    bool lists(const std::string &handle, bool acknowledged = false, int ms = kRoadMs) {
        return waitFor(
            [&] {
                for (const Listed &e : list())
                    if (e.handle == handle && (!acknowledged || e.acknowledged))
                        return true;
                return false;
            },
            ms);
    }
    bool unlists(const std::string &handle, int ms = kRoadMs) {
        return waitFor(
            [&] {
                for (const Listed &e : list())
                    if (e.handle == handle)
                        return false;
                return true;
            },
            ms);
    }
    std::string log() { return log_ += process_.readAllStandardError().toStdString(); }
    const std::string &output() {
        out_ += process_.readAllStandardOutput().toStdString();
        return out_;
    }

private:
    QProcess process_;
    std::string out_, log_;
};

class MultiHostSite : public ::testing::Test {
protected:
    void SetUp() override {
        hosts_ = std::make_unique<NetHosts>(std::vector<std::string>{"a", "b", "c", "d"});
        // Needs root: where that is missing the test fails, saying why, rather than pass unseen.
        ASSERT_EQ(hosts_->failure(), "") << "the four test computers could not be made";
        PgCluster::Options db;
        db.password = kDbPassword;
        pg_ = std::make_unique<PgCluster>(db, PgCluster::Host{hosts_->launcher("a"), hosts_->address("a"),
                                                              "10.77.0.0/24"});
        ASSERT_TRUE(pg_->running()) << pg_->failure();
        ASSERT_TRUE(pg_->createDatabase("Access"));
        for (const char *h : {"b", "c", "d"})
            fs::create_directories(folder(h) / "data");
        ASSERT_NO_FATAL_FAILURE(makeTables());
    }

    fs::path folder(const std::string &host) const { return site_.root() / host; }
    // A program's environment on the host: its own site, settings and runtime folder.
    QStringList on(const std::string &host) const {
        const fs::path root = folder(host);
        const fs::path runtime = host == "b" ? site_.runtime() : root / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        return strings(hosts_->launcher(host, {"ORVESSA_SITE_ROOT=" + root.string(),
                                               "ORVESSA_INI=" + (root / "PRAXON32.INI").string(),
                                               "ORVESSA_RUNTIME_DIR=" + runtime.string(),
                                               "ORVESSA_REGISTRY_DIR=" + (root / "registry").string(),
                                               "QT_QPA_PLATFORM=offscreen"}));
    }
    std::unique_ptr<Program> start(const std::string &host, const char *program, const QStringList &arguments) {
        QStringList argv = on(host) << program << arguments;
        const QString ip = argv.takeFirst();
        return std::make_unique<Program>(ip.toLocal8Bit().constData(), argv);
    }

    // The settings of a host of the site: its own address, the database on A, the I/O server
    // and event manager on B, TCP/IP mode, the command key.
    std::string hostIni(const std::string &host, const std::string &more = "") const {
        return "[Commander]\nDataBaseDir=" + (folder(host) / "data").string() +
               "\nHistoryDir=" + (folder(host) / "data").string() + "\n[SQL]\nUsingSql=1\nServer=" +
               hosts_->address("a") + "\nDatabase=Access\nAdminName=" + pg_->user() + "\nAdminPassword=" +
               kDbPassword + "\n[IPC]\nBind Address=" + hosts_->address(host) + "\nCommand Key=" + kCommandKey +
               "\nIOServer Port=" + std::to_string(kIOServerPort) + "\nEvent Manager Port=" +
               std::to_string(kEventManagerPort) + "\nEvent Client Port=" + std::to_string(kEventClientPort) +
               "\n[Network]\nNetworked=1\nTCPIP=1\nServerAddress=" + hosts_->address("b") + "\n" + more;
    }
    void writeHostIni(const std::string &host, const std::string &more = "") const {
        writeFile(folder(host) / "PRAXON32.INI", hostIni(host, more));
    }

    // The site's tables, made from this process over the database's own socket as an
    // administrator would: the plant, the door, its cards' group, the response, the operator.
    void makeTables() {
        site_.writeIni("[Commander]\nDataBaseDir=" + (site_.root() / "data").string() + "\n[SQL]\nUsingSql=1\nServer=" +
                       pg_->socketDir() + "\nDatabase=Access\nAdminName=" + pg_->user() +
                       "\nAdminPassword=" + kDbPassword + "\n");
        fs::create_directories(site_.root() / "data");
        UsingSql = true;
        manager_ = std::make_unique<pxManager>("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
        e2e::addPlantRows({.network = "Net", .apm = "APM", .apmType = "4420p", .address = "7"});
        e2e::addDoor("Door1", {.network = "Net", .apm = "APM"}, 20, 1, [](pxAccessPointRecord &door) {
            door.SetText("Strike Point", "301");
            door.SetText("Switch Point", "101");
            door.SetText("Strike Time", "15");
            door.SetText("Locked", "N");
            door.SetText("Valid Access Exception", "Valid");
        });
        e2e::addGroupAtDoorInZone("Staff", "Door1", 1, "C");
        pxDoorCard cards(1);
        ASSERT_TRUE(cards.Create());
        addResponse("Valid", "2", "2");
        // The stations run as this account: its operator logs on by itself.
        pxOperatorRecord op;
        op.SetText("UserId", AccountName());
        op.SetText("Name", "the operator");
        op.SetNumber("Privilege Mask", 0x1FFFF);
        pxSetOperatorPassword(op, "pw");
        ASSERT_TRUE(pxOperator().Insert(op));
    }

    // Host B: the simulator, the event manager and the I/O server, until the network is up.
    void startServerHost() {
        panels_ = start("b", PANELSIM_PROGRAM, {"--pty", "--network", "--apm", "7:4420p", "--trace", "--control"});
        const std::string line = panels_->firstLine(); // "pty <device>"
        ASSERT_EQ(line.rfind("pty ", 0), 0u) << line << panels_->log();
        const std::string stations = hosts_->address("c") + "," + hosts_->address("d");
        writeHostIni("b", "[Ports]\nCOM1=" + line.substr(4) + "\n[IOServer]\nCOM1=Net\nCommand Senders=" + stations +
                              "\n[Event Manager]\nClient Addresses=" + stations + "\n");
        manager_events_ = std::make_unique<EventManagerRun>(EVENTMGR_PROGRAM, 5, "eventmgr-control", on("b"));
        ASSERT_TRUE(manager_events_->serving()) << manager_events_->log();
        server_ = start("b", ZEMTRA_PROGRAM, {"--headless"});
        ASSERT_TRUE(waitFor([&] { return e2e::networkInUse("Net") == "Y"; }, kNetworkUpMs)) << server_->log();
        // The door's start-up query has been answered once the panel's traffic settles.
        ASSERT_TRUE(waitFor([&] { return panels_->log().find("O 07-Q;001:S") != std::string::npos; }, kRoadMs))
            << panels_->log();
    }
    void startStation(const std::string &host, std::unique_ptr<Station> &station) {
        writeHostIni(host);
        station = std::make_unique<Station>(on(host));
        ASSERT_FALSE(station->ask("", "ready ", 20000).empty()) << host << ": " << station->log();
        ASSERT_FALSE(manager_events_->waitFor("station start udp:" + hosts_->address(host) + ":" + std::to_string(kEventClientPort)).empty())
            << host << ": " << station->log() << manager_events_->log();
    }

    // A card read at the door: the handle the event manager gave its event.
    std::string cardRead(const std::string &card) {
        panels_->write("card 7 " + card + " OK LOBBY\n");
        return eventOf(card);
    }
    std::string eventOf(const std::string &card) {
        const std::string number = std::to_string(std::stoi(card));
        for (std::string heard; !(heard = manager_events_->waitFor("event ", kRoadMs)).empty();)
            if (heard.find("\r" + number + "\r") != std::string::npos)
                return heard.substr(0, heard.find(' '));
        ADD_FAILURE() << "card " << card << " made no event\n" << server_->log() << manager_events_->log();
        return "none";
    }
    // The panel's trace after `mark` holds the text, within the time.
    bool panelGets(const std::string &text, std::size_t mark, int ms = kRoadMs) {
        return waitFor([&] { return panels_->log().find(text, mark) != std::string::npos; }, ms);
    }
    // One datagram from the host, as any program there could send it.
    bool datagram(const std::string &from, const std::string &to, int port, const std::string &bytes) {
        return hosts_->run(from, {"bash", "-c", "printf '%s' \"$1\" > /dev/udp/" + to + "/" + std::to_string(port),
                                  "datagram", bytes});
    }
    std::string logs() {
        return "--- I/O server\n" + server_->log() + "--- event manager\n" + manager_events_->log() +
               "--- station C\n" + c_->log() + "--- station D\n" + d_->log();
    }

    TempSite site_; // this process: the administrator's view, and host B's runtime folder
    std::unique_ptr<NetHosts> hosts_;
    std::unique_ptr<PgCluster> pg_;
    std::unique_ptr<pxManager> manager_;
    std::unique_ptr<Program> panels_;
    std::unique_ptr<EventManagerRun> manager_events_;
    std::unique_ptr<Program> server_;
    std::unique_ptr<Station> c_, d_;
};

TEST_F(MultiHostSite, EventsCommandsCardsOutagesAndBadInputAcrossFourComputers) {
    ASSERT_NO_FATAL_FAILURE(startServerHost());
    ASSERT_NO_FATAL_FAILURE(startStation("c", c_));
    ASSERT_NO_FATAL_FAILURE(startStation("d", d_));
    const std::string b = hosts_->address("b");

    // A card read is listed at both stations; an acknowledgement at C is seen at D.
    const std::string first = cardRead("000123");
    ASSERT_TRUE(c_->lists(first)) << logs();
    ASSERT_TRUE(d_->lists(first)) << logs();
    for (const Listed &e : d_->list())
        if (e.handle == first) {
            EXPECT_EQ(e.point, "Door1");
            EXPECT_EQ(e.card, "123");
        }
    ASSERT_EQ(c_->ask("ack " + first, "ack ").back(), "ack " + first + " pressed");
    EXPECT_TRUE(d_->lists(first, true)) << "the acknowledgement at C, seen at D\n" << logs();

    // A door command from C reaches the panel.
    std::size_t mark = panels_->log().size();
    ASSERT_EQ(c_->ask("command 6 " + std::string(kDoor) + " ADMIN", "command ").back(), "command sent");
    EXPECT_TRUE(panelGets("O 07-P;1:", mark)) << logs() << panels_->log();

    // A card added at D's host reaches the door through the I/O server.
    ASSERT_EQ(d_->ask("card 4321 Staff " + std::string(kDoor), "card ").back(), "card 4321 added") << logs();
    EXPECT_TRUE(panelGets("U 07-4321:C", 0)) << logs() << panels_->log();

    // Bad input from other computers: refused, logged, never run.
    {
        const std::string sealed = c_->ask("seal 6 " + std::string(kDoor) + " ADMIN", "sealed ").back().substr(7);
        const std::string bare = sealed.substr(0, sealed.size() - 98);
        mark = panels_->log().size();
        const std::size_t logMark = server_->log().size();
        // Unsealed, from D (an allowed sender).
        ASSERT_TRUE(datagram("d", b, kIOServerPort, bare));
        EXPECT_TRUE(waitFor([&] {
            return server_->log().find("from " + hosts_->address("d") + " refused: no seal", logMark) !=
                   std::string::npos;
        }, kRoadMs)) << server_->log();
        // Sealed, from A, which is not a sender.
        ASSERT_TRUE(datagram("a", b, kIOServerPort, sealed));
        EXPECT_TRUE(waitFor([&] {
            return server_->log().find("from " + hosts_->address("a") + " refused: not in [IOServer] Command Senders",
                                       logMark) != std::string::npos;
        }, kRoadMs)) << server_->log();
        QTest::qWait(1000);
        EXPECT_EQ(panels_->log().find("O 07-P;1:", mark), std::string::npos) << "neither ran\n" << panels_->log();
        // Sealed, from C: runs once; the same datagram again is refused.
        ASSERT_TRUE(datagram("c", b, kIOServerPort, sealed));
        EXPECT_TRUE(panelGets("O 07-P;1:", mark)) << server_->log() << panels_->log();
        mark = panels_->log().size();
        ASSERT_TRUE(datagram("c", b, kIOServerPort, sealed));
        EXPECT_TRUE(waitFor([&] {
            return server_->log().find("from " + hosts_->address("c") + " refused: a seal used before", logMark) !=
                   std::string::npos;
        }, kRoadMs)) << server_->log();
        QTest::qWait(1000);
        EXPECT_EQ(panels_->log().find("O 07-P;1:", mark), std::string::npos) << "the replay ran\n" << panels_->log();
        // An acknowledgement sent to the event manager from A, an event sent to D from A.
        ASSERT_TRUE(datagram("a", b, kEventManagerPort, "[[ackreq(" + first + "`1`0`0`0`intruder`')]]"));
        EXPECT_TRUE(waitFor([&] {
            return manager_events_->log().find("commands from " + hosts_->address("a") + " dropped") !=
                   std::string::npos;
        }, kRoadMs)) << manager_events_->log();
        ASSERT_TRUE(datagram("a", hosts_->address("d"), kEventClientPort, "[[ab_clear(" + first + "`1`0`0`0`')]]"));
        EXPECT_TRUE(waitFor([&] {
            return d_->log().find("datagram from " + hosts_->address("a") + " dropped") != std::string::npos;
        }, kRoadMs)) << d_->log();
        EXPECT_TRUE(d_->lists(first)) << "the forged clear did not take the event away";
    }

    // D cut off for 20 s: what happened meanwhile reaches it once it is back.
    {
        ASSERT_TRUE(hosts_->setLink("d", false)) << hosts_->failure();
        QElapsedTimer cut;
        cut.start();
        const std::string during = cardRead("000124");
        ASSERT_TRUE(c_->lists(during)) << logs();
        ASSERT_EQ(c_->ask("ack " + during, "ack ").back(), "ack " + during + " pressed");
        ASSERT_TRUE(c_->lists(during, true)) << logs();
        const std::string later = cardRead("000125");
        ASSERT_TRUE(c_->lists(later)) << logs();
        // Acknowledged again, the first event goes from every list.
        ASSERT_EQ(c_->ask("ack " + first, "ack ").back(), "ack " + first + " pressed");
        ASSERT_TRUE(c_->unlists(first)) << logs();
        QTest::qWait(std::max<int>(0, kCutMs - static_cast<int>(cut.elapsed())));
        ASSERT_TRUE(hosts_->setLink("d", true)) << hosts_->failure();
        EXPECT_TRUE(d_->lists(during, true, 90000)) << "an event and its acknowledgement made while D was away\n"
                                                    << logs();
        EXPECT_TRUE(d_->lists(later, false, 10000)) << logs();
        EXPECT_TRUE(d_->unlists(first, 10000)) << "the second acknowledgement made while D was away\n" << logs();
    }

    // The database stopped: every program that uses it says so (as the database library's
    // handlers do, on standard output); once it is back, the site goes on.
    {
        const std::string unreachable = "Unable to connect: server \"" + hosts_->address("a") + "\"";
        const std::size_t serverMark = server_->output().size(), managerMark = manager_events_->output().size();
        const std::size_t cMark = c_->output().size(), dMark = d_->output().size();
        ASSERT_TRUE(pg_->stop());
        panels_->write("card 7 000126 OK LOBBY\n");
        ASSERT_EQ(c_->ask("command 6 " + std::string(kDoor) + " ADMIN", "command ").back(), "command sent");
        EXPECT_EQ(d_->ask("card 8765 Staff " + std::string(kDoor), "card ").back(), "card 8765 failed: card row");
        EXPECT_EQ(c_->ask("card 8766 Staff " + std::string(kDoor), "card ").back(), "card 8766 failed: card row");
        const auto said = [&](const std::string &output, std::size_t mark) {
            return output.find(unreachable, mark) != std::string::npos;
        };
        EXPECT_TRUE(waitFor([&] { return said(server_->output(), serverMark); }, kRoadMs)) << "the I/O server";
        EXPECT_TRUE(waitFor([&] { return said(manager_events_->output(), managerMark); }, kRoadMs))
            << "the event manager";
        EXPECT_TRUE(waitFor([&] { return said(c_->output(), cMark); }, kRoadMs)) << "station C";
        EXPECT_TRUE(said(d_->output(), dMark)) << "station D";
        ASSERT_TRUE(pg_->start());
        // The card read while the database was away is stored and listed once it is back.
        const std::string held = eventOf("000126");
        EXPECT_TRUE(c_->lists(held)) << logs();
        EXPECT_TRUE(d_->lists(held)) << logs();
        const std::string after = cardRead("000127");
        EXPECT_TRUE(c_->lists(after)) << logs();
        EXPECT_TRUE(d_->lists(after)) << logs();
        ASSERT_EQ(d_->ask("ack " + after, "ack ").back(), "ack " + after + " pressed");
        EXPECT_TRUE(c_->lists(after, true)) << logs();
        ASSERT_EQ(d_->ask("card 8765 Staff " + std::string(kDoor), "card ").back(), "card 8765 added") << logs();
        EXPECT_TRUE(panelGets("U 07-8765:C", 0)) << logs() << panels_->log();
    }
    EXPECT_EQ(server_->stop(), 0) << server_->log();
}

} // namespace
} // namespace orvessa::test
