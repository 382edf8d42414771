// panelsim: plays the panels' end of a line for the I/O server. It opens a pseudo-terminal
// (the I/O server opens the terminal as its COM port) or listens on loopback TCP (a remote
// port connects to it), prints where it can be reached as one line on stdout, and answers
// by echo, by a script or as panels answer numbered commands (optionally behind a Hayes
// modem), with the faults asked for.
#include "platform/ui/termination_signals.h"
#include "tools/panelsim/dialin_options.h"
#include "tools/panelsim/network_options.h"
#include "tools/panelsim/sim/hayes_modem.h"
#include "tools/panelsim/sim/packet_panel.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/report_requests.h"
#include "tools/panelsim/sim/simulator.h"
#include "tools/panelsim/sim/tcp_far_end.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Panels answering numbered commands: "+" unless a --reject prefix matches (" ?"); every
// --skip-every'th command goes unanswered.
std::unique_ptr<panelsim::PacketPanel> makePanels(const QCommandLineParser &args) {
    auto panels = std::make_unique<panelsim::PacketPanel>();
    const QStringList rejected = args.values("reject");
    // The list is captured by copy because the rule is called long after this function has
    // returned.
    panels->setMarkerRule([rejected](const panelsim::PacketPanel::Command &command) {
        for (const QString &prefix : rejected)
            if (QString::fromStdString(command.text).startsWith(prefix))
                return std::string(" ?");
        return std::string("+");
    });
    // A missing or unreadable number converts to 0. No rule is set then, which also keeps the
    // remainder below from dividing by zero.
    const unsigned skipEvery = args.value("skip-every").toUInt();
    if (skipEvery != 0)
        panels->setSkipRule([skipEvery, count = 0u](const panelsim::PacketPanel::Command &) mutable {
            // The count lives in the rule itself, hence mutable. With 3, the counts 1 and 2 are
            // answered and 3 is skipped, then 6, and so on.
            return ++count % skipEvery == 0;
        });
    panels->setOmitHeaders(args.isSet("no-headers"));
    panels->setBadChecksums(args.isSet("bad-checksum"));
    return panels;
}

// The first kind asked for wins, in the order dial-in caller, network, panel, script; with none of
// them the model echoes. A null result means the reason is already on stderr, and main() ends with
// status 2.
std::unique_ptr<panelsim::PanelModel> makeModel(const QCommandLineParser &args) {
    if (dialInAsked(args))
        return makeDialInCaller(args);
    if (args.isSet("network"))
        return makeNetworkPanels(args);
    if (args.isSet("panel"))
        return makePanels(args);
    if (!args.isSet("script"))
        return std::make_unique<panelsim::EchoModel>();
    QFile file(args.value("script"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "panelsim: cannot read %s\n", qPrintable(file.fileName()));
        return nullptr;
    }
    std::string error;
    auto rules = panelsim::ScriptModel::Parse(file.readAll().toStdString(), &error);
    // Parse() reports a bad script through the error text, so that is tested before the rules are
    // used.
    if (!error.empty()) {
        std::fprintf(stderr, "panelsim: %s: %s\n", qPrintable(file.fileName()), error.c_str());
        return nullptr;
    }
    return std::make_unique<panelsim::ScriptModel>(std::move(rules));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription("Plays the panels' end of a serial or TCP line.");
    args.addHelpOption();
    args.addOptions({
        {"pty", "Open a pseudo-terminal pair; prints \"pty <device>\"."},
        {"link", "With --pty: also reach the terminal under this path.", "path"},
        {"baud", "With --pty: take bytes no faster than a line at this rate carries them (10 bits a byte).",
         "rate"},
        {"tcp", "Listen on 127.0.0.1 at this port (0: any); prints \"tcp <port>\".", "port"},
        {"script", "Answer by the rules of this file (\"expected => reply\" a line).", "file"},
        {"silent", "Send no replies."},
        {"split", "Send everything in pieces of this many bytes.", "bytes"},
        {"split-delay", "Pause between pieces.", "ms"},
        {"garbage", "Send this many random bytes ahead of each reply.", "bytes"},
        {"drop-after", "Drop the line once this many bytes came in.", "bytes"},
        {"noise", "Send random bytes for this long.", "ms"},
        {"seed", "Seed of the random bytes.", "number", "1"},
        {"panel", "Answer numbered commands as panels do (reply header, echo, marker)."},
        {"reject", "With --panel: answer commands starting with this text with \" ?\".", "prefix"},
        {"skip-every", "With --panel: leave every n-th command unanswered.", "n"},
        {"no-headers", "With --panel: send replies without the header naming their packet."},
        {"bad-checksum", "With --panel: report lines carry a wrong sum."},
        {"event-every", "With --panel or --network: send an event line from reader 1 this often.", "ms"},
        {"modem", "Put a Hayes modem (AT commands, numeric or verbose results) in front."},
        {"connect-rate", "With --modem: the rate a dial connects at.", "baud", "2400"},
        {"dial-result", "With --modem: the result code a number's dial ends in (number=code).", "number=code"},
        {"guard", "With --modem: the escape guard time.", "ms", "1000"},
        {"trace", "Write the traffic to stderr as it passes."},
        {"control", "With --network: take report requests on standard input, a line each (\"door 7 open\", "
                    "\"input 7 5 alarm\", \"output 7 3 on\", \"card 7 000123 OK\"; see sim/report_requests.h)."},
    });
    addNetworkOptions(args);
    addDialInOptions(args);
    // Must follow every addOptions call: process() itself ends the program on an option it doesn't
    // know.
    args.process(app);
    // The two are equal when both or neither are given, so this lets through exactly one.
    if (args.isSet("pty") == args.isSet("tcp")) {
        std::fprintf(stderr, "panelsim: give one of --pty and --tcp\n");
        return 2;
    }

    std::unique_ptr<panelsim::FarEnd> line;
    if (args.isSet("pty")) {
        auto pty = std::make_unique<panelsim::PtyFarEnd>(args.value("link").toStdString());
        if (pty->controlFd() < 0) {
            std::fprintf(stderr, "panelsim: no pseudo-terminal available\n");
            return 1;
        }
        if (args.isSet("baud"))
            pty->setReadRate(args.value("baud").toInt());
        // Printed before the move below, which leaves pty null.
        std::printf("pty %s\n", pty->devicePath().c_str());
        line = std::move(pty);
    } else {
        auto tcp = std::make_unique<panelsim::TcpFarEnd>(static_cast<quint16>(args.value("tcp").toUInt()));
        if (!tcp->isListening()) {
            std::fprintf(stderr, "panelsim: cannot listen on port %s\n", qPrintable(args.value("tcp")));
            return 1;
        }
        // Prints the far end's own port, since port 0 leaves the choice to the system.
        std::printf("tcp %u\n", tcp->port());
        line = std::move(tcp);
    }
    // Output to a pipe is buffered, so without the flush a program waiting for this line would not
    // see it while the event loop runs. The model is made afterwards, so a bad model option fails
    // after the line has been printed.
    std::fflush(stdout);

    auto model = makeModel(args);
    if (!model)
        return 2;
    // Taken before the model is moved away. The pointer stays valid because the moves pass on
    // ownership and leave the object in place; it is null when the model isn't a PacketPanel.
    auto *panels = dynamic_cast<panelsim::PacketPanel *>(model.get());
    panelsim::HayesModem *callsIn = nullptr;
    if (args.isSet("modem") || dialInAsked(args)) {
        auto modem = std::make_unique<panelsim::HayesModem>(std::move(model));
        // Kept for startCalls() below, and only for dial-in callers: a modem from --modem alone
        // rings no calls by itself.
        if (dialInAsked(args))
            callsIn = modem.get();
        modem->setConnectRate(args.value("connect-rate").toInt());
        modem->setGuardTime(args.value("guard").toInt());
        // The option may be repeated; "100=7" makes a dial to 100 end in code 7.
        for (const QString &entry : args.values("dial-result"))
            modem->setDialResult(entry.section('=', 0, 0).toStdString(), entry.section('=', 1).toInt());
        // A TCP line has no terminal rate to ask for, so the cast gives null and no probe is set.
        // The probe's pointer is owned by line, which is declared before the simulator and so
        // outlives the modem.
        if (auto *pty = dynamic_cast<panelsim::PtyFarEnd *>(line.get()))
            modem->setRateProbe([pty] { return pty->lineRate(); });
        model = std::move(modem);
    }
    panelsim::PanelSimulator sim(*line, std::move(model), args.value("seed").toUInt());
    // A reference, so the settings below change the simulator's own faults. Number options that
    // weren't given have empty text and convert to 0.
    panelsim::Faults &faults = sim.faults();
    faults.silent = args.isSet("silent");
    faults.splitSize = args.value("split").toULong();
    faults.splitDelayMs = args.value("split-delay").toInt();
    faults.garbageBytes = args.value("garbage").toULong();
    faults.dropAfterBytes = args.value("drop-after").toULong();
    if (args.isSet("noise"))
        sim.startNoise(args.value("noise").toInt(), 256, 5);

    // Declared after the simulator, so it is destroyed before the modem its handler refers to.
    QTimer callTimer;
    if (callsIn)
        startCalls(args, *callsIn, callTimer);

    QTimer eventTimer;
    // Without a PacketPanel there is nothing to queue events on, and --event-every has no effect.
    if (panels && args.isSet("event-every")) {
        QObject::connect(&eventTimer, &QTimer::timeout, [panels] {
            const QDateTime now = QDateTime::currentDateTime();
            // The C locale keeps the day name English whatever the user's language. Monday 4 March
            // at 09:05 becomes "03/04 MO 09:05".
            const QString day = QLocale::c().toString(now, "ddd").left(2).toUpper();
            const QString stamp = now.toString("MM/dd ") + day + now.toString(" HH:mm");
            // Network panels take the event's parts; a plain packet panel gets a report body built
            // here.
            if (auto *network = dynamic_cast<panelsim::NetworkPanels *>(panels))
                network->queueEvent(1, "TEST EVENT", stamp.toStdString());
            else
                panels->queueReport(panelsim::PacketPanel::EventBody(stamp.toStdString(), 1, "TEST EVENT"));
        });
        eventTimer.start(args.value("event-every").toInt());
    }

    QTimer traceTimer;
    if (args.isSet("trace")) {
        QObject::connect(&traceTimer, &QTimer::timeout, [&] {
            std::fputs(sim.traceText().c_str(), stderr);
            // Cleared right after printing, so that the next tick, 100 ms on, doesn't print the
            // same traffic again.
            sim.clearRecords();
        });
        traceTimer.start(100);
    }

    // Requests from standard input: each line read is one report a panel sends.
    std::unique_ptr<QSocketNotifier> control;
    // Holds an unfinished line between reads: "door 7 op" followed by "en" and a line end makes
    // one request.
    std::string pending;
    // Casting a null panels gives null too, so one test below covers every model that takes no
    // report requests.
    auto *network = dynamic_cast<panelsim::NetworkPanels *>(panels);
    if (args.isSet("control") && network) {
        control = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(control.get(), &QSocketNotifier::activated, [&] {
            char buffer[512];
            // One read per activation: the notifier has said that input is there, so the read
            // doesn't hold up the event loop. A request longer than the buffer arrives over
            // several activations.
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                // At its end standard input stays readable, so an enabled notifier would fire
                // again and again.
                control->setEnabled(false); // the requests ended; the panels go on
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            // One read can bring several requests; each complete line is cut off the front, and
            // text after the last line end stays for the next read.
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                std::string error;
                // Blank lines are passed over, and a request that can't be taken is reported
                // without stopping the panels.
                if (!line.empty() && !panelsim::TakeReportRequest(*network, line, error))
                    std::fprintf(stderr, "panelsim: %s\n", error.c_str());
            }
        });
    }

    // Named so that it lasts until main() returns. A signal makes exec() return, and the objects
    // above are then destroyed in the normal way.
    const orvessa::ui::TerminationSignals quitOnSignals("panelsim", [](int) { QCoreApplication::quit(); });
    return app.exec();
}
