// The 4420p's set-up sequences and what reaches it from the operator: initialize and modified
// start the event numbers over and send modules, site codes, holidays, point schedules,
// password, keypad index and the start of the numbering, in that order; the network login
// answers a poll's " L"; warm and cold restarts come from the state dialog and from the network
// window. The network password reaches the panel in clear but never shows in the trace or the
// traffic window, on the screen or in its saved text.
#include "tests/ioserver/panels/apm4420p_fixture.h"
#include "ioserver/windows/debug_window.h"
#include "ioserver/lines/traffic_text.h"

#include <fstream>
#include <sstream>

namespace orvessa::test {
namespace {

// Shared by the two sequence tests, which copy it to set their link. The site code leads "S
// 07-12,34,56", KPIndex gives "K 07-I;12" and the password "G 07-S:pw12,pw12".
const ApmSetUp kSetUp{.siteCode = "12", .moreIni = "[Database Prefs]\nKPIndex=12\n", .password = "pw12"};

// Fills in one item for each kind of model line, so that a step left out of a sequence, or moved,
// shows in the comparison.
void addSetUp(Rig4420p &rig) {
    // The keypad is enabled but has no schedule, so "K 07-E;N" comes without a "K 07-T" line.
    // "Last Message" starts at 500 to make the return to 0 visible.
    rig.addModelRow({{"Card Format", "26BIT"},
                     {"Site Codes", "34,56"},
                     {"Output Modules", "2"},
                     {"Input Modules", "1"},
                     {"Keypad Enabled", "Y"},
                     {"Supervised", "1"},
                     {"Last Message", "500"}});
    rig.addHoliday("A Christmas", "00:00", "12/25", "23:59", "12/25", "1");
    // "Office" holds the interval Weekday, which zone A covers here, so input 1's schedule becomes
    // "I 07-T;001:A".
    rig.addZone("1", "A", "Weekday");
    rig.addScheduledPoint("Input 1", "101", "Input", "Office");
}

// The lines after the panel's own set-up, in the order both sequences send them.
const std::vector<std::string> kModelLines = {
    "M 07-I;2:2,3:1", "K 07-E;N",        "I 07-V;1:S", "I 07-V;2:U", "S 07-12,34,56",
    "H 07-10;00:00,12/25-23:59,12/25", "I 07-T;001:A", "G 07-S:pw12,pw12", "K 07-I;12", "B 07-#;N"};

// Takes the first list by value and appends to that copy, so kModelLines stays as it is for the
// next test.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Apm4420pSequences : public ::testing::TestWithParam<Link> {};

// Two lines come before the common ones: the card format and the panel's own set-up line with its
// options. The event number must be back at 0 both in the APM and in its row, or the first events
// numbered anew would be measured against 500.
TEST_P(Apm4420pSequences, InitializeStartsTheNumbersOverAndSendsTheModelLinesInOrder) {
    ApmSetUp setUp = kSetUp;
    setUp.link = GetParam();
    Rig4420p rig(setUp);
    addSetUp(rig);
    rig.start();
    EXPECT_EQ(rig.apm4420p().lastEvent(), 500);
    // Set to "N" by hand, so that the "Y" waited for below can only come from this run.
    rig.setApmField("Initialized", "N");
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm().Initialize(); }));
    EXPECT_EQ(lines, concat({"F 07-26BIT", "C 07-B,12,9,B,C:F"}, kModelLines)) << joined(lines);
    EXPECT_EQ(rig.apm4420p().lastEvent(), 0);
    EXPECT_EQ(rig.lastMessage(), "0");
    EXPECT_TRUE(rig.panel().initialized());
    EXPECT_TRUE(rig.panel().numbering());
    // The field is not read at once but waited for, as it may turn to "Y" only after the last line
    // has been answered.
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") == "Y"; }));
    EXPECT_EQ(rig.services.progressText, "");
    EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0) << "the panel took every line";
}

// Compared with initialize, the card format and set-up lines are missing, and the point schedule
// is sent twice: once by the reload of the points and again in its place among the model lines.
TEST_P(Apm4420pSequences, ModifiedReloadsThePointsAndStartsTheNumbersOverToo) {
    ApmSetUp setUp = kSetUp;
    setUp.link = GetParam();
    Rig4420p rig(setUp);
    addSetUp(rig);
    rig.start();
    rig.setApmField("Modified", "Y");
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm().Modified(); }));
    EXPECT_EQ(lines, concat({"I 07-T;001:A"}, kModelLines)) << "the points' reload asks for their schedules first: "
                                                            << joined(lines);
    EXPECT_EQ(rig.lastMessage(), "0");
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "N");

    rig.setApmField("Modified", "Y");
    // With "P" in "Initialized" the call must send nothing, even though "Modified" asks for it.
    rig.setApmField("Initialized", "P");
    EXPECT_TRUE(withoutClock(rig.linesOf([&] { rig.apm().Modified(); })).empty()) << "not while pending";
}

// With no model row and no keypad index, three lines remain. The bare "G 07-S:" has to be among
// them, or a panel would keep a password it was given earlier.
TEST_P(Apm4420pSequences, AnEmptyNetworkPasswordIsClearedAtInitialize) {
    Rig4420p rig({.link = GetParam()});
    rig.start();
    rig.setApmField("Initialized", "N");
    const auto lines = withoutClock(rig.linesOf([&] { rig.apm().Initialize(); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"C 07-B,123,9,B,C:F", "G 07-S:", "B 07-#;N"})) << joined(lines);
    // An empty string, not an empty optional: the panel was told that there is no password, which
    // differs from never having been told.
    EXPECT_EQ(rig.panel().networkPassword(), std::optional<std::string>(""));
}

TEST_P(Apm4420pSequences, APollAnsweredLLogsIntoTheNetwork) {
    Rig4420p rig({.link = GetParam(), .dualDoor = true, .password = "pw12"});
    // Set before the start, so that the panel already answers the first polls with " L".
    rig.panels->requireLogin(7, "pw12");
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->loggedIn(7); }));
    // One login serves the whole APM, although a dual-door one has a second address.
    EXPECT_EQ(rig.countCommand("G 07-L:pw12"), 1);
    EXPECT_EQ(rig.apm().commState(), COMM_ANSWERING);
}

TEST_P(Apm4420pSequences, RestartsComeFromTheStateDialogAndTheNetworkWindow) {
    Rig4420p rig({.link = GetParam()});
    rig.start();
    // The state dialog's restart buttons, pressed as soon as it opens.
    std::vector<ApmDialog> opened;
    bool cold = false;
    // Captures cold by reference, so changing it between the two openings changes which restart
    // the same handler presses.
    rig.services.onDialog = [&](IOApm &apm, ApmDialog dialog) {
        opened.push_back(dialog);
        cold ? apm.ColdRestart() : apm.WarmRestart();
    };
    EXPECT_EQ(withoutClock(rig.linesOf([&] { rig.apm().OpenStateDialog(); })), std::vector<std::string>{"X 07-W"});
    cold = true;
    EXPECT_EQ(withoutClock(rig.linesOf([&] { rig.apm().OpenStateDialog(); })), std::vector<std::string>{"X 07-C"});
    EXPECT_EQ(opened, (std::vector<ApmDialog>{ApmDialog::Model4420p, ApmDialog::Model4420p}));

    // The handler is taken away, so that the restarts counted from here on can come only from the
    // network window.
    rig.services.onDialog = nullptr;
    rig.services.privilegeMask = IONetwork::kApmCommandPrivilege;
    // The window's commands act on the APM selected in its list, and they need the privilege set
    // above.
    rig.net->apmList().Select(rig.apm().listRow());
    EXPECT_TRUE(rig.net->CommandEnabled(IONetwork::CM_WARM_RESTART));
    EXPECT_TRUE(rig.net->CommandEnabled(IONetwork::CM_COLD_RESTART));
    // One Yes for each of the two commands, used up in turn.
    rig.boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    const auto lines = withoutClock(rig.linesOf([&] {
        rig.net->RunCommand(IONetwork::CM_WARM_RESTART);
        rig.net->RunCommand(IONetwork::CM_COLD_RESTART);
    }));
    EXPECT_EQ(lines, (std::vector<std::string>{"X 07-W", "X 07-C"}));
    // The first "WC" came from the dialog, the second from the window.
    EXPECT_EQ(rig.panel().restarts(), "WCWC");
}

TEST(PasswordMask, HidesWhatFollowsAPasswordLeadHoweverTheReadsAreCut) {
    // The literals are split after \x01 where a B follows, because B is a hex digit and would be
    // read as part of the escape.
    const struct {
        const char *name;
        // Everything from the lead's colon to the line's end gives way to four stars, the panel's
        // "+" or " ?" included, so neither the length of a password nor its absence can be told.
        std::string bytes, shown;
    } cases[] = {
        {"login echo", "\x01G 07-L:pw12+\r\n", "\x01G 07-L:****\r\n"},
        {"password echo", "\x01G 07-S:pw12,pw12 ?\r\n", "\x01G 07-S:****\r\n"},
        {"buffering echo", "\x01" "B 00-B:pw12+\r\n", "\x01" "B 00-B:****\r\n"},
        {"an empty password", "\x01G 07-S:+\r\n", "\x01G 07-S:****\r\n"},
        {"other lines", "\x01G 07-X:ab+\r\nB 00-F+\r\n", "\x01G 07-X:ab+\r\nB 00-F+\r\n"},
        {"a lead that is not one", "G 7A-L:pw\r\nGG 07-L:pw\r\n", "G 7A-L:pw\r\nGG 07-L:****\r\n"},
        {"an event line after it", "\x01G 07-L:pw+\r\n\x02" "RDR 07 #005 ALARM\x03\n",
         "\x01G 07-L:****\r\n\x02" "RDR 07 #005 ALARM\x03\n"},
    };
    for (const auto &c : cases) {
        // Cuts the bytes at every place, both ends included, so a lead or a password may be spread
        // over two reads. The mask has to remember where it was between the calls; a new one for
        // each cut keeps the runs apart.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            PasswordMask mask;
            std::string shown = mask.Apply(c.bytes.substr(0, cut));
            shown += mask.Apply(c.bytes.substr(cut));
            EXPECT_EQ(shown, c.shown) << c.name << ", cut at " << cut;
        }
    }
}

// A file that can't be opened reads as empty text, on which the search for the masked login fails.
std::string fileText(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(Apm4420pSequences, ThePasswordGoesInClearButNeverShows) {
    Rig4420p rig({.link = GetParam(),
                  .dualDoor = true,
                  .ini = "Port Traffic Size=4\nCOM3SaveFile=1\n",
                  .password = "pw12"});
    rig.panels->requireLogin(7, "pw12");
    rig.makeNetwork();
    // Opened between making the network and starting it, so that the login is among the traffic
    // the window gets.
    IODebugWindow *window = IODebugWindow::Toggle(rig.net.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(rig.startUp());
    ASSERT_TRUE(rig.runUntil([&] { return rig.panels->loggedIn(7); }));
    rig.setApmField("Initialized", "N");
    rig.linesOf([&] { rig.apm().Initialize(); });
    // The login is the oldest traffic and leaves the window first. The filler lines push it out
    // into this file; the loop stops once the file exists, or after 200 rounds.
    const std::filesystem::path saved = rig.site.root() / "COM3 Traffic.txt";
    // Traffic until the window cuts its oldest text, saving all it held first.
    for (int i = 0; i < 200 && !std::filesystem::exists(saved); ++i)
        rig.linesOf([&] { rig.apm().SendRaw("FILLER FILLER FILLER FILLER FILLER"); });

    // Shows that the password really went over the line; without this, its absence from the trace
    // and the window would prove nothing.
    EXPECT_TRUE(rig.sent("G 07-L:pw12")) << "the panel reads the password";
    EXPECT_TRUE(rig.sent("G 07-S:pw12,pw12"));
    EXPECT_EQ(rig.trace.find("pw12"), std::string::npos) << rig.trace;
    const std::string savedText = fileText(saved);
    // The line setting the password may be in the file already or still in the window, so the two
    // texts are searched together.
    const std::string shown = savedText + window->toPlainText().toStdString();
    EXPECT_NE(savedText.find("G 07-L:****"), std::string::npos) << savedText;
    EXPECT_NE(shown.find("G 07-S:****"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("pw12"), std::string::npos) << shown;
    window->window()->close();
}

INSTANTIATE_TEST_SUITE_P(Sequences, Apm4420pSequences, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
