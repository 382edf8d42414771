// orvessa-run: the suite at work on a site. It makes the site when missing, adds the sample
// installation (network "Demo", APM "Lobby", door "Front Door", cards 1234 and 5678), starts
// the panel simulator on loopback TCP for it, the I/O server and a watcher of its events; once
// the cards are in the panel, a card read at the door and a "grant" of the door show the road
// both ways. It runs until Ctrl-C (or SIGTERM) or for the seconds asked, then ends every
// program it started.
//
//   orvessa-run [--for SECONDS] [--panels serial:DEVICE | tcp:HOST:PORT] [--apm ADDRESS[:MODEL]]
//               [--trace] [--station commander] [site folder]
//
// --panels puts the sample network on real panels (no simulator): a serial device, or a
// host's TCP port; --apm gives the panel's address (1-99, default 1) and model (default 4420).
// --trace shows the simulator's line traffic. --station commander runs the commander station
// (bravoc), which starts the I/O server itself and lists its events, in place of starting the
// server here.
#include "tools/orvessa-run/child.h"
#include "tools/orvessa-run/sample_site.h"

#include "common/iodispatch.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_registry.h"
#include "platform/paths/paths.h"
#include "platform/ui/operator_presence.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace run = orvessa::run;

namespace {

constexpr int kGrant = 6;
constexpr int kConnect = 20;
constexpr int kStopWaitMs = 15000;
constexpr int kPanelsUpMs = 60000;
constexpr int kPulseMs = 30000;
constexpr int kProbeMs = 5000;

volatile std::sig_atomic_t stopAsked = 0;
void AskStop(int) { stopAsked = 1; }

struct Options {
    std::optional<std::string> siteFolder;
    int forSeconds = 0; // 0: until stopped
    run::PanelPlace place;
    bool trace = false;
    bool commander = false; // the commander station starts the I/O server
};

bool ParsePanels(const std::string &value, run::PanelPlace &place) {
    if (value.rfind("serial:", 0) == 0 && value.size() > 7) {
        place.kind = run::PanelPlace::Kind::Serial;
        place.device = value.substr(7);
        return true;
    }
    const std::smatch none;
    std::smatch m;
    if (!std::regex_match(value, m, std::regex("tcp:([^:]+):([0-9]{1,5})")))
        return false;
    place.kind = run::PanelPlace::Kind::Tcp;
    place.host = m[1];
    place.port = std::stoi(m[2]);
    return place.port > 0 && place.port < 65536;
}

bool ParseApm(const std::string &value, run::PanelPlace &place) {
    std::smatch m;
    if (!std::regex_match(value, m, std::regex("([0-9]{1,2})(:(4410|4420|4420e|4420p|4420k))?")))
        return false;
    place.address = std::stoi(m[1]);
    if (m[3].matched)
        place.model = m[3];
    return place.address >= 1 && place.address <= 99;
}

std::optional<Options> ParseOptions(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--for" && hasValue) {
            options.forSeconds = std::atoi(argv[++i]);
            if (options.forSeconds <= 0)
                return std::nullopt;
        } else if (argument == "--panels" && hasValue) {
            if (!ParsePanels(argv[++i], options.place))
                return std::nullopt;
        } else if (argument == "--apm" && hasValue) {
            if (!ParseApm(argv[++i], options.place))
                return std::nullopt;
        } else if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "--station" && hasValue) {
            if (std::strcmp(argv[++i], "commander") != 0)
                return std::nullopt;
            options.commander = true;
        } else if (argument.empty() || argument[0] == '-' || options.siteFolder) {
            return std::nullopt;
        } else {
            options.siteFolder = argument;
        }
    }
    return options;
}

// A program built with the suite: beside this one once installed, else in its own folder of
// the build tree.
QString Sibling(const QString &folder, const QString &name) {
    const QString here = QCoreApplication::applicationDirPath();
    const QString beside = here + "/" + name;
    return std::filesystem::exists(beside.toStdString()) ? beside : here + "/../../" + folder + "/" + name;
}

// The command mailslot of the I/O server on this computer.
class LocalDispatch : public IODispatch {
public:
    LocalDispatch() : IODispatch(".") {}
};

class Launcher {
public:
    explicit Launcher(Options options) : options_(std::move(options)) {}
    int run();

private:
    bool programsThere() const;
    bool panelsThere() const;
    bool prepareSite();
    bool startPanels();
    bool startServer();
    bool startCommander();
    static bool serverWindowThere();
    void showTheRoad();
    bool waitUntil(const std::function<bool()> &done, int ms);
    bool keepRunning();
    void pumpAll();
    int stopAll();
    int fail(const std::string &text);

    Options options_;
    std::unique_ptr<pxManager> manager_;
    std::unique_ptr<run::Child> panels_;
    std::unique_ptr<run::Child> server_;
    std::unique_ptr<run::Child> watcher_;
    std::unique_ptr<run::Child> station_;
    std::string panelTraffic_;
    QElapsedTimer clock_;
    bool childEnded_ = false;
};

int Launcher::fail(const std::string &text) {
    std::fprintf(stderr, "orvessa-run: %s\n", text.c_str());
    stopAll();
    return 1;
}

// Every program it will start is there, before anything is touched.
bool Launcher::programsThere() const {
    struct Needed {
        const char *folder, *name, *what, *target;
    };
    const bool simulated = options_.place.kind == run::PanelPlace::Kind::Simulator;
    for (const Needed &n : {Needed{"tools/panelsim", "panelsim", "the panel simulator", "panelsim_tool"},
                            Needed{"programs/zemtra", "zemtra", "the I/O server", "zemtra"},
                            Needed{"tools/orvessa-watch", "orvessa-watch", "the watcher", "orvessa-watch"},
                            Needed{"programs/bravoc", "bravoc", "the commander station", "bravoc"}}) {
        if (!simulated && std::strcmp(n.name, "panelsim") == 0)
            continue;
        if (!options_.commander && std::strcmp(n.name, "bravoc") == 0)
            continue;
        const std::string path = Sibling(n.folder, n.name).toStdString();
        if (::access(path.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "orvessa-run: %s is missing: no program %s (build it: cmake --build build --target %s)\n",
                         n.what, path.c_str(), n.target);
            return false;
        }
    }
    return true;
}

// Real panels: the serial device opens, or something answers at the host's port.
bool Launcher::panelsThere() const {
    const run::PanelPlace &place = options_.place;
    if (place.kind == run::PanelPlace::Kind::Serial) {
        const int fd = ::open(place.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            std::fprintf(stderr, "orvessa-run: the serial port %s cannot be opened: %s%s\n", place.device.c_str(),
                         std::strerror(error),
                         error == EACCES ? " (is this account in the group that owns it, such as dialout?)" : "");
            return false;
        }
        ::close(fd);
    } else if (place.kind == run::PanelPlace::Kind::Tcp) {
        QTcpSocket probe;
        probe.connectToHost(QString::fromStdString(place.host), static_cast<quint16>(place.port));
        if (!probe.waitForConnected(kProbeMs)) {
            std::fprintf(stderr, "orvessa-run: nothing answers at %s port %d: %s\n", place.host.c_str(), place.port,
                         probe.errorString().toUtf8().constData());
            return false;
        }
        probe.disconnectFromHost();
    }
    return true;
}

bool Launcher::prepareSite() {
    namespace fs = std::filesystem;
    if (options_.siteFolder)
        ::setenv("ORVESSA_SITE_ROOT", fs::absolute(*options_.siteFolder).c_str(), 1);
    const fs::path root = orvessa::paths::siteRoot();
    ::setenv("ORVESSA_SITE_ROOT", root.c_str(), 1);
    if (!std::getenv("ORVESSA_INI"))
        ::setenv("ORVESSA_INI", (root / "PRAXON32.INI").c_str(), 1);
    if (!fs::exists(std::getenv("ORVESSA_INI"))) {
        run::Child site("orvessa-site", true);
        if (!site.start(Sibling("tools/orvessa-site", "orvessa-site"), {QString::fromStdString(root.string())}) ||
            site.finish(60000) != 0) {
            std::fprintf(stderr, "orvessa-run: the site %s could not be made\n", root.c_str());
            return false;
        }
    }
    UsingSql = orvessa::ini::profileInt("SQL", "UsingSql", 0) != 0;
    manager_ = std::make_unique<pxManager>("Hardware Setup");
    ConstructGlobalTables(); // on the SQL server, the tables the site does not have yet
    InitializeDatabase();
    DestroyGlobalTables();
    std::string error;
    if (!run::AddSampleInstallation(options_.place, error)) {
        std::fprintf(stderr, "orvessa-run: %s in %s (%s)\n", error.c_str(), root.c_str(),
                     UsingSql ? "does the SQL server of [SQL] answer?" : "is the site writable?");
        return false;
    }
    // A site made before keeps its panel: the simulator plays the APM its row describes.
    pxAPMRecord apm;
    apm.SetText("Name", run::kApm);
    apm.SetText("Network", run::kNetwork);
    if (pxAPM().Find(apm)) {
        options_.place.address = std::atoi(apm.Text("Address"));
        options_.place.model = apm.Text("Type");
    }
    std::printf("Site: %s (%s); sample network \"%s\", APM \"%s\" at address %d, door \"%s\"\n", root.c_str(),
                UsingSql ? "SQL server" : "table files", run::kNetwork, run::kApm, options_.place.address, run::kDoor);
    return true;
}

bool Launcher::startPanels() {
    run::PanelPlace &place = options_.place;
    if (place.kind != run::PanelPlace::Kind::Simulator) {
        std::string error;
        if (!run::PlacePort(place, error)) {
            std::fprintf(stderr, "orvessa-run: %s\n", error.c_str());
            return false;
        }
        std::printf("Panels: %s\n", place.kind == run::PanelPlace::Kind::Serial
                                        ? ("serial line " + place.device).c_str()
                                        : (place.host + ":" + std::to_string(place.port)).c_str());
        return true;
    }
    panels_ = std::make_unique<run::Child>("panelsim", false, !options_.trace);
    const QString apm = QString::number(place.address) + ":" + QString::fromStdString(place.model);
    if (!panels_->start(Sibling("tools/panelsim", "panelsim"),
                        {"--tcp", "0", "--network", "--apm", apm, "--control", "--trace"})) {
        std::fprintf(stderr, "orvessa-run: the panel simulator did not start: %s", panels_->errors().c_str());
        return false;
    }
    std::string line;
    if (!waitUntil([&] { return panels_->takeLine(line); }, 10000) || line.rfind("tcp ", 0) != 0) {
        std::fprintf(stderr, "orvessa-run: the panel simulator gave no port: %s\n", panels_->errors().c_str());
        return false;
    }
    place.port = std::atoi(line.c_str() + 4);
    std::string error;
    if (!run::PlacePort(place, error)) {
        std::fprintf(stderr, "orvessa-run: %s\n", error.c_str());
        return false;
    }
    std::printf("Panels: simulated %s at address %d, on 127.0.0.1 port %d (pid %ld)\n", place.model.c_str(),
                place.address, place.port, panels_->pid());
    return true;
}

bool Launcher::startServer() {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (options_.commander) {
        if (!startCommander())
            return false;
    } else {
        server_ = std::make_unique<run::Child>("zemtra", true);
        if (!server_->start(Sibling("programs/zemtra", "zemtra"),
                            display ? QStringList{} : QStringList{"--headless"})) {
            std::fprintf(stderr, "orvessa-run: the I/O server did not start: %s", server_->errors().c_str());
            return false;
        }
        std::printf("I/O server: zemtra%s (pid %ld)\n", display ? ", with its window" : ", headless", server_->pid());
    }
    watcher_ = std::make_unique<run::Child>("watch", true);
    if (!watcher_->start(Sibling("tools/orvessa-watch", "orvessa-watch"), {"--wait", "60"})) {
        std::fprintf(stderr, "orvessa-run: the watcher did not start: %s", watcher_->errors().c_str());
        return false;
    }
    std::printf("Watcher: orvessa-watch (pid %ld), the server's state changes and events as they come:\n",
                watcher_->pid());
    std::fflush(stdout);
    return true;
}

// The station starts the I/O server as it always does ([Commander] "NoLoadIOServer"), and
// closes it when it is closed. Without a screen both run on the offscreen platform.
bool Launcher::startCommander() {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!display)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvessa::ini::writeProfileString("Commander", "NoLoadIOServer", "1");
    station_ = std::make_unique<run::Child>("bravoc", true);
    if (!station_->start(Sibling("programs/bravoc", "bravoc"), {})) {
        std::fprintf(stderr, "orvessa-run: the commander station did not start: %s", station_->errors().c_str());
        return false;
    }
    std::printf("Commander station: bravoc%s (pid %ld), which starts the I/O server\n",
                display ? ", with its window" : ", offscreen", station_->pid());
    if (!waitUntil(serverWindowThere, kPanelsUpMs)) {
        std::fprintf(stderr, "orvessa-run: the commander station started no I/O server: %s", station_->errors().c_str());
        return false;
    }
    std::printf("I/O server: zemtra, started by the commander station\n");
    return true;
}

bool Launcher::serverWindowThere() {
    return orvessa::ipc::findWindow(orvessa::ProgramTable[orvessa::PT_ClassIOServer], "").has_value();
}

void Launcher::pumpAll() {
    for (run::Child *child : {panels_.get(), server_.get(), watcher_.get(), station_.get()}) {
        if (!child)
            continue;
        child->pump();
        if (!child->running())
            childEnded_ = true;
    }
    if (panels_) {
        std::string line;
        while (panels_->takeLine(line)) {
        }
        panelTraffic_ = panels_->errors();
    }
}

// Serves the loop until done holds, the time is up, a stop was asked or a program ended.
bool Launcher::waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (!keepRunning() || waited.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

bool Launcher::keepRunning() {
    pumpAll();
    if (stopAsked || childEnded_)
        return false;
    return options_.forSeconds == 0 || clock_.elapsed() < options_.forSeconds * 1000LL;
}

// Panels online, cards down, a card read at the door, then a grant of the door.
void Launcher::showTheRoad() {
    auto networkInUse = [] {
        pxNetworkRecord row;
        row.SetText("Name", run::kNetwork);
        return pxNetwork().Find(row) && std::string(row.Text("In Use")) == "Y";
    };
    // The watcher is linked once the server is up. The schedule connects the network within
    // a minute; the operator's "connect" at once.
    if (!waitUntil([&] { return watcher_->errors().find("following") != std::string::npos; }, kPanelsUpMs))
        return;
    if (!LocalDispatch().SendCommand(kConnect, run::kNetwork, 1, 0, 0))
        std::printf("Command: \"connect\" for \"%s\" could not be sent; the schedule connects it\n", run::kNetwork);
    if (!waitUntil(networkInUse, kPanelsUpMs)) {
        if (keepRunning())
            std::printf("Panels: network \"%s\" is not in use yet; see the server's lines above\n", run::kNetwork);
        return;
    }
    std::printf("Panels: network \"%s\" is in use\n", run::kNetwork);
    if (!waitUntil([] { return run::CardRowsPending() == 0; }, kPanelsUpMs))
        return;
    std::printf("Cards: 1234 and 5678 are in the panel's memory for \"%s\"\n", run::kDoor);
    std::fflush(stdout);
    if (!panels_)
        return;
    panels_->write("card " + std::to_string(options_.place.address) + " 1234 OK\n");
    std::printf("Panel: card 1234 read at \"%s\"\n", run::kDoor);
    const std::size_t before = panelTraffic_.size();
    if (!LocalDispatch().SendCommandText(kGrant, run::kDoorPath, "orvessa-run", 1, 0, 0)) {
        std::printf("Command: \"grant\" for \"%s\" could not be sent\n", run::kDoorPath);
        return;
    }
    std::printf("Command: \"grant\" for \"%s\" sent\n", run::kDoorPath);
    char address[8];
    std::snprintf(address, sizeof address, "%02d", options_.place.address);
    const std::regex pulse(std::string("O ") + address + "-[0-9]+P[0-9]+");
    std::smatch found;
    std::string seen;
    if (waitUntil(
            [&] {
                seen = panelTraffic_.substr(std::min(before, panelTraffic_.size()));
                return std::regex_search(seen, found, pulse);
            },
            kPulseMs))
        std::printf("Panel: received \"%s\"\n", found.str().c_str());
    std::fflush(stdout);
}

int Launcher::stopAll() {
    int worst = 0;
    for (run::Child *child : {watcher_.get(), station_.get(), server_.get(), panels_.get()}) {
        if (!child)
            continue;
        const bool wasRunning = child->running();
        const long pid = child->pid();
        const int code = child->stop(kStopWaitMs);
        if (wasRunning)
            std::printf("Stopped: %s (pid %ld), exit code %d\n", child->name().c_str(), pid, code);
        if (code != 0 && child != watcher_.get())
            worst = 1;
        // The station closes the I/O server it started; the panels go after it.
        if (child == station_.get() && wasRunning) {
            QElapsedTimer waited;
            waited.start();
            while (serverWindowThere() && waited.elapsed() < kStopWaitMs)
                QThread::msleep(50);
            if (serverWindowThere()) {
                std::printf("Stopped: the I/O server did not end with the commander station\n");
                worst = 1;
            } else {
                std::printf("Stopped: zemtra, closed by the commander station\n");
            }
        }
    }
    std::fflush(stdout);
    return worst;
}

int Launcher::run() {
    clock_.start();
    if (!programsThere() || !panelsThere() || !prepareSite())
        return fail("nothing was started");
    if (!startPanels() || !startServer())
        return fail("the programs started are ended again");
    showTheRoad();
    if (options_.forSeconds)
        std::printf("Running for %d seconds in all; Ctrl-C ends it sooner.\n", options_.forSeconds);
    else
        std::printf("Running until Ctrl-C.\n");
    std::fflush(stdout);
    waitUntil([] { return false; }, INT32_MAX);
    if (childEnded_ && !stopAsked) {
        for (run::Child *child : {panels_.get(), server_.get(), watcher_.get(), station_.get()})
            if (child && !child->running())
                std::fprintf(stderr, "orvessa-run: %s ended by itself\n", child->name().c_str());
        stopAll();
        return 1;
    }
    return stopAll();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--for SECONDS] [--panels serial:DEVICE | tcp:HOST:PORT] [--apm ADDRESS[:MODEL]] "
                     "[--trace] [--station commander] [site folder]\n",
                     argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // its lines and the watcher's, in the order they happen
    orvessa::ui::setUnattended(true); // a box of the table layer is logged, not shown
    std::signal(SIGINT, AskStop);
    std::signal(SIGTERM, AskStop);
    return Launcher(*options).run();
}
