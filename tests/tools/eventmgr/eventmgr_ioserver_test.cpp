// The stand-in with the real I/O server as its source of events: zemtra's output port on a
// simulated line whose far end goes away, which zemtra reports as a "<System>" event; the
// stand-in takes it by its DDE hot link, or in TCP/IP mode by datagram from the server's
// address only.
#include "common/ex_command.h"
#include "platform/ipc/datagram.h"
#include "tests/tools/eventmgr/eventmgr_run.h"
#include "tests/tools/eventmgr/eventmgr_site.h"

#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace orvessa::test {
namespace {

quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// A program of the suite run in the test's site, with its standard error kept.
class Program {
public:
    Program(const char *path, const QStringList &args) {
        process_.setProgram(path);
        process_.setArguments(args);
        process_.start();
    }
    ~Program() { kill(); }
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    std::string waitForOutput(const std::string &text, int ms = 15000) {
        (void)QTest::qWaitFor([&] {
            out_ += process_.readAllStandardOutput().toStdString();
            err_ += process_.readAllStandardError().toStdString();
            return out_.find(text) != std::string::npos || err_.find(text) != std::string::npos;
        }, ms);
        return out_ + err_;
    }

private:
    QProcess process_;
    std::string out_, err_;
};

// The I/O server with one output port whose line is a simulated panel's pseudo-terminal.
class ServerWithOutputPort {
public:
    explicit ServerWithOutputPort(EventSite &site, const std::string &extraIni)
        : link_(site.site.root() / "ttyPrinter"),
          line_(PANELSIM_PROGRAM, {"--pty", "--link", QString::fromStdString(link_.string())}) {
        pxComport ports;
        pxComportRecord row;
        row.SetText("Id", "COM3");
        row.SetText("Type", "Output");
        row.SetText("Max Baud Rate", "9600");
        row.SetText("UseDefaults", "Y");
        ports.Insert(row);
        site.writeIni("[Ports]\nCOM3=" + link_.string() + "\n" + extraIni);
        line_.waitForOutput("pty ");
    }
    void startServer() {
        server_ = std::make_unique<Program>(ZEMTRA_PROGRAM, QStringList{"--headless"});
        ready_ = server_->waitForOutput("output port COM3 ready");
    }
    // The far end goes: zemtra reports its lost line as an event.
    void loseLine() { line_.kill(); }
    const std::string &startLog() const { return ready_; }

private:
    std::filesystem::path link_;
    Program line_;
    std::unique_ptr<Program> server_;
    std::string ready_;
};

ExCommand parsed(const std::string &command) {
    ExCommand c;
    ParseExCommand(command, c);
    return c;
}

TEST(EventManagerWithServer, EventsComeByTheDdeHotLinkOnceTheServerIsThere) {
    EventSite site;
    ServerWithOutputPort plant(site, "");
    EventManagerRun manager(EVENTMGR_PROGRAM); // before the server: it keeps trying to link
    ASSERT_TRUE(manager.serving()) << manager.log();
    PipeStation station(0);
    ASSERT_TRUE(station.connected());
    station.send(ExCommandText("clientstart", "CLIENT", 1, 0, 0, 30, "", ""));
    ASSERT_FALSE(manager.waitFor("station start pipe0 ").empty());

    plant.startServer();
    ASSERT_NE(plant.startLog().find("output port COM3 ready"), std::string::npos) << plant.startLog();
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.log().find("linked to the I/O server") != std::string::npos; },
                                15000))
        << manager.log();
    plant.loseLine();
    const std::string add = station.waitFor("[[ab_add(", 15000);
    ASSERT_FALSE(add.empty()) << manager.log();
    EXPECT_TRUE(parsed(add).text1.starts_with("<System>\rCOM3\r273\r")) << parsed(add).text1;
    pxAlertRecord alert;
    EXPECT_TRUE(EventSite::alert(parsed(add).handle, alert)) << "\"<System>\" keeps its alerts";
}

TEST(EventManagerWithServer, InTcpIpModeEventsComeByDatagramFromTheServersAddressOnly) {
    EventSite site;
    const quint16 eventPort = freeUdpPort();
    ServerWithOutputPort plant(site, "[Network]\nNetworked=Y\nTCPIP=Y\nServerAddress=127.0.0.1\n[IPC]\n"
                                     "Event Manager Port=" + std::to_string(eventPort) + "\n"
                                     "IOServer Port=" + std::to_string(freeUdpPort()) + "\n");
    EventManagerRun manager(EVENTMGR_PROGRAM);
    ASSERT_TRUE(manager.serving()) << manager.log();

    // A station by datagram: it is answered at the port it sends from.
    ipc::DatagramSocket station;
    ASSERT_TRUE(station.bind(0));
    std::vector<std::string> heard;
    QObject::connect(&station, &ipc::DatagramSocket::datagramReceived,
                     [&](const ipc::Datagram &d) { heard.push_back(d.data.toStdString()); });
    station.sendTo(QHostAddress::LocalHost, eventPort, ExCommandText("clientstart", "CLIENT", 1, 0, 0, 30, "", "").c_str());
    ASSERT_EQ(manager.waitFor("station start udp:127.0.0.1:" + std::to_string(station.localPort()) + " "), "CLIENT");

    // An event text from another address, and the server's test datagram, make no event.
    QUdpSocket foreign;
    ASSERT_TRUE(foreign.bind(QHostAddress("127.0.0.2"), 0));
    foreign.writeDatagram("Door Forced\rPlant@Gate@Front\r2\r0\r0\r\r", QHostAddress::LocalHost, eventPort);
    QUdpSocket server;
    server.writeDatagram("_TEST_", QHostAddress::LocalHost, eventPort);
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.log().find("from 127.0.0.2 dropped") != std::string::npos; }, 5000))
        << manager.log();

    plant.startServer();
    ASSERT_NE(plant.startLog().find("output port COM3 ready"), std::string::npos) << plant.startLog();
    plant.loseLine();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 15000)) << manager.log();
    ASSERT_EQ(heard.size(), 1u) << "one event, the server's own";
    EXPECT_EQ(parsed(heard[0]).verb, "ab_add");
    EXPECT_TRUE(parsed(heard[0]).text1.starts_with("<System>\rCOM3\r273\r")) << heard[0];
    EXPECT_EQ(heard[0].find('\0'), std::string::npos) << "a datagram carries no zero byte";
}

} // namespace
} // namespace orvessa::test
