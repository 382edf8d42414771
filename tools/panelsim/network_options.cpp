/*
 * Turns the parsed command line into a scripted NetworkPanels object. addNetworkOptions has to run
 * on the parser before it parses; makeNetworkPanels then reads the results back under the same
 * option names. The --apm panels are added first, and the other options follow, each naming its
 * panel by address. The first malformed value is reported through fail and ends the whole build,
 * so a caller gets either a complete network or nullptr.
 */
#include "tools/panelsim/network_options.h"

#include <cstdio>
#include <deque>

namespace {

// toInt stores 0 in address when the text is no number, so address is meaningful only after a true
// result.
bool parseAddress(const QString &text, int &address) {
    bool ok = false;
    address = text.toInt(&ok);
    return ok && address >= 1 && address <= 99;
}

// Returns false in every case, so a caller can report the value and give up in one statement.
bool fail(const QString &option, const QString &value) {
    std::fprintf(stderr, "panelsim: --%s %s: not understood\n", qPrintable(option), qPrintable(value));
    return false;
}

// May return false with some panels already added; makeNetworkPanels then drops the whole object.
bool addPanels(const QCommandLineParser &args, panelsim::NetworkPanels &panels) {
    for (const QString &value : args.values("apm")) {
        int address = 0;
        // "7d:4410" splits into where "7d" and model "4410"; a bare "7" leaves the model empty,
        // which means a Plain panel. The "d" for two doors is cut off before the address is
        // parsed.
        const QString where = value.section(':', 0, 0);
        const QString model = value.section(':', 1);
        const bool dual = where.endsWith('d', Qt::CaseInsensitive);
        if (!parseAddress(dual ? where.chopped(1) : where, address) || !(model.isEmpty() || model == "4410" || model == "4420" ||
                                                                 model == "4420e" || model == "4420p" || model == "4420k"))
            return fail("apm", value);
        // Only an empty model reaches the last arm, since other unknown names were refused above.
        // A new model has to be added to both lists.
        const panelsim::PanelKind kind = model == "4410"    ? panelsim::PanelKind::Apm4410
                                         : model == "4420"  ? panelsim::PanelKind::Apm4420
                                         : model == "4420e" ? panelsim::PanelKind::Apm4420e
                                         : model == "4420p" ? panelsim::PanelKind::Apm4420p
                                         : model == "4420k" ? panelsim::PanelKind::Apm4420k
                                                            : panelsim::PanelKind::Plain;
        panels.addPanel(address, dual, kind);
    }
    for (const QString &value : args.values("poll-answers")) {
        int address = 0;
        if (!parseAddress(value.section('=', 0, 0), address))
            return fail("poll-answers", value);
        std::deque<std::string> markers;
        // Markers other than "+" carry a leading blank: "D,D,+" becomes " D", " D" and, once the
        // loop below has stripped its blank, "+". "none" becomes an empty string.
        for (const QString &marker : value.section('=', 1).split(','))
            markers.push_back(marker == "none" ? std::string() : " " + marker.toStdString());
        for (std::string &marker : markers)
            if (marker == " +")
                marker = "+";
        panels.setPollAnswers(address, markers);
    }
    for (const QString &value : args.values("login")) {
        int address = 0;
        if (!parseAddress(value.section('=', 0, 0), address) || value.section('=', 1).isEmpty())
            return fail("login", value);
        // section from field 1 keeps everything after the first "=", so "7=a=b" gives the password
        // "a=b".
        panels.requireLogin(address, value.section('=', 1).toStdString());
    }
    for (const QString &value : args.values("first-event")) {
        int address = 0;
        bool ok = false;
        const int number = value.section('=', 1).toInt(&ok);
        // The numbers run from 0 to 64999, the same range as ApmPanel::kEventNumbers.
        if (!parseAddress(value.section('=', 0, 0), address) || !ok || number < 0 || number >= 65000)
            return fail("first-event", value);
        panels.setNextEventNumber(address, number);
    }
    for (const QString &value : args.values("lose-events")) {
        int address = 0;
        bool ok = false;
        const int count = value.section('=', 1).toInt(&ok);
        if (!parseAddress(value.section('=', 0, 0), address) || !ok || count < 0)
            return fail("lose-events", value);
        panels.loseEvents(address, count);
    }
    return true;
}

} // namespace

void addNetworkOptions(QCommandLineParser &args) {
    args.addOptions({
        {"network", "Play a network of panels: polls, the network login, held events, the link check."},
        {"apm", "With --network: a panel at this address (\"7\"; \"7d\" for two doors; \"7:4420\", \"7:4420e\", \"7:4420p\", \"7:4420k\" or "
                "\"7d:4410\" for a panel of that model, which keeps the download lines it reads and refuses the rest).", "address"},
        {"first-event", "With --network: the 4420p or 4420k at the address numbers its events from this number on "
                        "(\"7=64998\").", "address=number"},
        {"lose-events", "With --network: the next numbered events of the 4420p or 4420k at the address are lost on the "
                        "line (\"7=3\").", "address=count"},
        {"poll-answers", "With --network: the markers of the panel's next polls, the last one staying "
                         "(\"7=D,D,+\"; \"none\" is no answer).", "address=markers"},
        {"login", "With --network: the panel asks for the network login with this password.", "address=password"},
        {"loop-fail", "With --network: answer this many checks, then leave this many unanswered.",
         "answered:unanswered"},
    });
}

std::unique_ptr<panelsim::NetworkPanels> makeNetworkPanels(const QCommandLineParser &args) {
    auto panels = std::make_unique<panelsim::NetworkPanels>();
    if (!addPanels(args, *panels))
        return nullptr;
    // Tested first because an unset option yields an empty value, which the number check below
    // would refuse. If the option is repeated, value() takes the last one.
    if (args.isSet("loop-fail")) {
        const QString value = args.value("loop-fail");
        bool answeredOk = false, unansweredOk = false;
        const int answered = value.section(':', 0, 0).toInt(&answeredOk);
        // "3:2" means three checks answered, then two unanswered. Without the colon this part is
        // empty and toInt fails, so both numbers are required.
        const int unanswered = value.section(':', 1).toInt(&unansweredOk);
        if (!answeredOk || !unansweredOk || answered < 0 || unanswered < 0) {
            fail("loop-fail", value);
            return nullptr;
        }
        panels->scriptLoop(answered, unanswered);
    }
    // This option is not among those addNetworkOptions adds, so the parser must get it from
    // elsewhere; Qt reports an unknown option as not set.
    panels->setBadChecksums(args.isSet("bad-checksum"));
    return panels;
}
