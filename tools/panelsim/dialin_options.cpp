/*
 * Turns the dial-in options into one calling panel model and a timer that makes the modem ring.
 * The options must be added before the command line is parsed; the caller made from them then goes
 * behind a modem, and startCalls() gets that modem. Malformed values are reported on stderr and
 * give a null caller.
 */
#include "tools/panelsim/dialin_options.h"

#include "tools/panelsim/sim/dialin_callers.h"

#include <cstdio>

namespace {

// Serves both as the option's default text and as the fallback for an interval that isn't
// positive.
constexpr int kDefaultCallEveryMs = 60000;
constexpr int kFirstCallMs = 2000;
constexpr double kFaultChance = 0.2;

bool fail(const QString &option, const QString &value) {
    std::fprintf(stderr, "panelsim: --%s %s: not understood\n", qPrintable(option), qPrintable(value));
    return false;
}

// "ACCOUNT,NN=PASSWORD": the network that calls, its panel's address and the login it takes.
std::unique_ptr<panelsim::PanelModel> networkCaller(const QString &value) {
    // "WAREHOUSE,07=pw12" gives account "WAREHOUSE", address 7 and password "pw12". The open-ended
    // sections keep later commas and equal signs in the password; without "=" it is empty.
    const QString account = value.section(',', 0, 0);
    const QString rest = value.section(',', 1);
    bool ok = false;
    const int address = rest.section('=', 0, 0).toInt(&ok);
    if (account.isEmpty() || !ok || address < 1 || address > 99) {
        fail("call-in", value);
        return nullptr;
    }
    return std::make_unique<panelsim::NetworkCaller>(account.toStdString(), address,
                                                     rest.section('=', 1).toStdString());
}

std::unique_ptr<panelsim::PanelModel> otherFamilyCaller(const QCommandLineParser &args) {
    using Caller = panelsim::OtherFamilyCaller;
    // The match is exact, so a capital letter is refused.
    const QString family = args.value("other-family");
    if (family != "commander" && family != "holmvane") {
        fail("other-family", family);
        return nullptr;
    }
    auto caller = std::make_unique<Caller>(family == "commander" ? Caller::Family::Commander
                                                                 : Caller::Family::HolmvanePlus,
                                           std::array<std::uint8_t, 5>{0x31, 0x32, 0x33, 0x34, 0x35},
                                           args.value("seed").toUInt());
    if (args.isSet("caller-faults"))
        caller->setFaults({.errorRecord = kFaultChance, .badSum = kFaultChance, .strayF = kFaultChance,
                           .longViolation = 0.5});
    return caller;
}

} // namespace

void addDialInOptions(QCommandLineParser &args) {
    args.addOptions({
        {"call-in", "A panel network calls the host's dial-in line behind the modem: its account (a network name), "
                    "its panel's address and the password its login takes (\"WAREHOUSE,07=pw12\").",
         "account,address=password"},
        {"other-family", "A panel of the other families calls the host's \"Velcor\" line behind the modem "
                         "(\"commander\" or \"holmvane\"), its bytes paced at 110 baud.", "family"},
        {"call-every", "With --call-in or --other-family: the modem rings a call in this often.", "ms",
         QString::number(kDefaultCallEveryMs)},
        {"call-rate", "With --call-in or --other-family: the line rate of the calls (2400 and 110 by default).",
         "baud"},
        {"caller-faults", "With --other-family: error records, wrong sums and stray \"F\" bytes now and then."},
    });
}

bool dialInAsked(const QCommandLineParser &args) { return args.isSet("call-in") || args.isSet("other-family"); }

std::unique_ptr<panelsim::PanelModel> makeDialInCaller(const QCommandLineParser &args) {
    // With both options given, --call-in wins and --other-family is ignored.
    return args.isSet("call-in") ? networkCaller(args.value("call-in")) : otherFamilyCaller(args);
}

void startCalls(const QCommandLineParser &args, panelsim::HayesModem &modem, QTimer &timer) {
    const int rate = args.isSet("call-rate") ? args.value("call-rate").toInt() : args.isSet("call-in") ? 2400 : 110;
    // The rate and interval are copied, but the modem and timer are held by reference, so both
    // must live as long as calls can ring.
    QObject::connect(&timer, &QTimer::timeout, [&modem, &timer, rate, every = args.value("call-every").toInt()] {
        modem.ring(rate);
        // Text that isn't a number converts to 0, and a zero interval would ring without pause, so
        // both fall back to 60000.
        timer.start(every > 0 ? every : kDefaultCallEveryMs);
    });
    // Single shot, with each ring starting the next wait: --call-every 5000 rings 2, 7 and 12
    // seconds after the start.
    timer.setSingleShot(true);
    timer.start(kFirstCallMs);
}
