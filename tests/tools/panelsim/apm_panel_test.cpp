// The simulated panels of models 4410, 4420 and 4420e: which download lines each model reads
// and which it refuses, what a 4420e keeps and how it answers its state queries, a test's next
// answer, and a pseudo-terminal that reads at a set baud rate.
#include "tools/panelsim/sim/apm_panel.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using panelsim::ApmPanel;
using panelsim::PanelKind;

// Sends one framed command to the panels; the marker of the reply ("" for none).
std::string answerTo(panelsim::NetworkPanels &panels, const std::string &text);

// The three columns show the grammar widening by model: "C 05-B,123,7:10,8:6,9" needs at least a
// 4420, and "C 05-O,1,9,A,B" a 4420e. Lines false in all three are malformed, or belong to none of
// these models.
TEST(ApmPanel, EachModelReadsItsOwnLinesAndRefusesTheRest) {
    const struct {
        const char *line;
        bool by4410, by4420, by4420e;
    } cases[] = {
        {"C 05-B,123", true, true, true},
        {"C 05-B,123,", true, true, true},
        {"C 05-B,123,1,2,3,4", true, true, true},
        {"C 05-B,123,7:10,8:6,9", false, true, true},
        {"C 05-B,123,5", false, false, false},
        {"C 05-O,1,9", false, true, true},
        {"C 05-O,1,9,A,B", false, false, true},
        {"C 05-X", false, false, false},
        {"F 05-26BIT", false, true, true},
        {"F 05-", false, false, false},
        {"L 05-3X,50,0", false, true, true},
        {"L 05-3,50", false, false, false},
        {"K 05-16", false, true, true},
        {"K 05-2", false, false, false},
        {"K 05-17", false, false, false},
        {"Z 05-A;08:00-17:00,1,3,7", true, true, true},
        {"Z 05-A;00:00-00:00,1-7", true, true, true},
        {"Z 05-A;00:00-00:00,", true, true, true},
        {"Z 05-A;08:00-25:00,1", false, false, false},
        {"Z 05-A;08:00-17:00,8", false, false, false},
        {"Z 05-A;08:00-17:00,H1", false, false, true},
        {"Z 05-A;08:00-17:00,H3", false, false, false},
        {"Z 05-A;08:00-24:00,H2", false, false, false},
        {"U 05-1234;A", true, true, true},
        {"U 05-P1234;A", false, true, true},
        {"U 05-1234;", true, true, true},
        {"U 05-1234:AB", false, false, true},
        {"U 05-P1234:AB", false, false, true},
        {"U 05-1234:", false, false, false},
        {"U 05-1234:a", false, false, false},
        {"U 05-12a4;A", false, false, false},
        {"O 05-2P5", true, true, true},
        {"O 05-2N", true, true, true},
        {"O 05-2F", true, true, true},
        {"O 05-0N", false, false, false},
        {"O 05-2P0", false, false, false},
        {"O 05-P;002:005", false, false, false},
        {"N 05-N", false, false, true},
        {"N 05-X", false, false, false},
        {"S 05-007", true, true, true},
        {"S 05-7", false, false, false},
        {"S 05-12,34,56", false, false, true},
        {"T 05-14:05", true, true, true},
        {"D 05-03/06;7", true, true, true},
        {"D 05-03/06;8", false, false, false},
        {"Y 05-05", true, true, true},
        {"R 05-ABC", true, true, true},
        {"Q 05-01;A", false, false, true},
        {"Q 05-13;", false, false, true},
        {"Q 05-25;A", false, false, false},
        {"Q 05-00;A", false, false, false},
        {"Q 05-1;A", false, false, false},
        {"H 05-10;00:00,00/00-00:00,00/00", false, false, true},
        {"H 05-29;00:00,12/25-23:59,12/25", false, false, true},
        {"H 05-110;00:00,12/25-23:59,12/25", false, false, false},
        {"H 05-30;00:00,12/25-23:59,12/25", false, false, false},
        {"H 05-10;00:00,13/25-23:59,12/25", false, false, false},
        {"I 05-00Q", false, false, true},
        {"I 05-0Q", false, false, false},
        {"O 05-5Q", false, false, true},
        {"O 05-65Q", false, false, false},
    };
    for (const auto &c : cases) {
        // The panel made without a kind checks no grammar: it has to take even the lines that all
        // three models refuse.
        ApmPanel p4410(PanelKind::Apm4410), p4420(PanelKind::Apm4420), p4420e(PanelKind::Apm4420e), plain;
        EXPECT_EQ(p4410.take(c.line), c.by4410) << "4410: " << c.line;
        EXPECT_EQ(p4420.take(c.line), c.by4420) << "4420: " << c.line;
        EXPECT_EQ(p4420e.take(c.line), c.by4420e) << "4420e: " << c.line;
        EXPECT_TRUE(plain.take(c.line)) << "plain: " << c.line;
    }
}

// The steps share one panel and depend on their order, above all for zone A, which is built from
// two parts and taken apart again.
TEST(ApmPanel, A4420eKeepsItsZonePartsHolidaysSchedulesAndAnswersQueriesByState) {
    ApmPanel panel(PanelKind::Apm4420e);
    ASSERT_TRUE(panel.take("Z 07-A;09:00-12:00,H1"));
    ASSERT_EQ(panel.zones().count('A'), 1u) << "a zone with only a holiday part";
    EXPECT_EQ(panel.zones().at('A').start, "");
    ASSERT_TRUE(panel.take("Z 07-A;08:00-17:00,1,2"));
    // A span of 00:00-00:00 clears only the part it names. The zone stays because its weekday part
    // is still there, so at('A') below finds it; the line with an empty day list then clears that
    // part and the zone is gone.
    ASSERT_TRUE(panel.take("Z 07-A;00:00-00:00,H1"));
    EXPECT_EQ(panel.zones().at('A').h1, "");
    ASSERT_TRUE(panel.take("Z 07-A;00:00-00:00,"));
    EXPECT_TRUE(panel.zones().empty());

    ASSERT_TRUE(panel.take("H 07-13;00:00,12/25-23:59,12/25"));
    ASSERT_TRUE(panel.take("H 07-20;00:00,01/01-23:59,01/01"));
    EXPECT_EQ(panel.holidays().size(), 2u);
    // All-zero dates delete the entry. The 13 in the line is two digits, 1 and 3, which form the
    // key {1, 3} looked up below.
    ASSERT_TRUE(panel.take("H 07-13;00:00,00/00-00:00,00/00"));
    EXPECT_EQ(panel.holidays().count({1, 3}), 0u);
    ASSERT_TRUE(panel.take("Q 07-10;AB"));
    ASSERT_TRUE(panel.take("Q 07-11;"));
    // An empty letter list keeps no entry, so schedule 11 does not appear.
    EXPECT_EQ(panel.schedules(), (std::map<int, std::string>{{10, "AB"}}));

    // This model answers " ?" for a point that is off as well as for a line it refuses, so the
    // marker alone does not tell the two apart.
    EXPECT_EQ(panel.answer("O 07-2Q"), " ?") << "output 2 is off";
    ASSERT_EQ(panel.answer("O 07-2N"), "+");
    EXPECT_EQ(panel.answer("O 07-2Q"), "+");
    EXPECT_EQ(panel.answer("I 07-04Q"), " ?");
    panel.setInputAlarm(5, true);
    EXPECT_EQ(panel.answer("I 07-04Q"), "+") << "input 5 is asked for as 04";
    EXPECT_EQ(panel.answer("Q 07-99;A"), " ?");
    // The two output and two input queries count, also where the answer was " ?"; the refused line
    // for schedule 99 does not.
    EXPECT_EQ(panel.queriesAnswered(), 4);
}

// Address 00 reaches both 4420e panels, at 5 and 11. The 4420 at 9 stands between them to show
// that a model without holidays does not stop the line from being answered with "+".
TEST(NetworkPanels, HolidaysForTheWholeNetworkReachEvery4420e) {
    panelsim::NetworkPanels panels;
    panels.addPanel(5, true, PanelKind::Apm4420e);
    panels.addPanel(9, false, PanelKind::Apm4420);
    panels.addPanel(11, false, PanelKind::Apm4420e);
    // One marker comes back for the whole network, not one for each panel.
    EXPECT_EQ(answerTo(panels, "H 00-10;00:00,12/25-23:59,12/25"), "+");
    EXPECT_EQ(panels.apmAt(5)->holidays().size(), 1u);
    EXPECT_EQ(panels.apmAt(11)->holidays().size(), 1u);
    EXPECT_TRUE(panels.apmAt(6)->holidays().empty()) << "the second door keeps none of its own";
    // Panel 11 still has a single holiday afterwards, so a line with a panel's own address is not
    // spread.
    EXPECT_EQ(answerTo(panels, "H 05-11;00:00,12/26-23:59,12/26"), "+");
    EXPECT_EQ(panels.apmAt(11)->holidays().size(), 1u) << "a panel's own line is its alone";
}

TEST(ApmPanel, ARefusedLineLeavesWhatThePanelKeptAsItWas) {
    ApmPanel panel(PanelKind::Apm4420);
    ASSERT_TRUE(panel.take("C 05-B,123,1,9"));
    ASSERT_TRUE(panel.take("U 05-P77;C"));
    // The site code 456 is valid and only the option Q is not. Had the code been stored before the
    // rest was read, the check below would find 456 in place of 123.
    EXPECT_FALSE(panel.take("C 05-B,456,Q"));
    // Removal has to name the card without the P; with it the line is refused, and the card keeps
    // its letter and its flag.
    EXPECT_FALSE(panel.take("U 05-P77;"));
    EXPECT_EQ(panel.siteCode(), "123");
    EXPECT_EQ(panel.options(), ",1,9");
    ASSERT_EQ(panel.cards().count("77"), 1u);
    EXPECT_EQ(panel.cards().at("77").letter, 'C');
    EXPECT_TRUE(panel.cards().at("77").overridesPassback);
}

TEST(ApmPanel, ACardSentZoneByZoneHoldsEveryZoneUntilItIsRemoved) {
    for (const PanelKind kind : {PanelKind::Apm4410, PanelKind::Apm4420}) {
        ApmPanel panel(kind);
        ASSERT_TRUE(panel.take("U 05-1234;A"));
        ASSERT_TRUE(panel.take("U 05-1234;B"));
        // Sending A again adds nothing to letters, which stays "AB", but letter follows the latest
        // line and goes back to 'A'.
        ASSERT_TRUE(panel.take("U 05-1234;A"));
        EXPECT_EQ(panel.cards().at("1234").letters, "AB");
        EXPECT_EQ(panel.cards().at("1234").letter, 'A');
        ASSERT_TRUE(panel.take("U 05-1234;"));
        EXPECT_TRUE(panel.cards().empty());
        ASSERT_TRUE(panel.take("U 05-1234;L"));
        // The result is "L" and not "ABL", so removal clears the collected zones and does not
        // merely hide the card.
        EXPECT_EQ(panel.cards().at("1234").letters, "L") << "sent again after its removal: only the new zone";
    }
}

TEST(ApmPanel, EventLinesOfTheTwoGrammars) {
    // The flag gives the leading X, or a blank when it is false, and the character after it is
    // printed as passed.
    EXPECT_EQ(panelsim::events::CardRead(PanelKind::Apm4420, true, '*', "12345", "TZ", "LOBBY"), "X*1 12345 TZ LOBBY");
    // The 4410 cuts the name to 9 characters ("MAIN ENTR") and the 4420 to 12 ("MAIN ENTRANC").
    EXPECT_EQ(panelsim::events::CardRead(PanelKind::Apm4410, false, ' ', "9", "OK", "MAIN ENTRANCE"),
              "  1 9 OK MAIN ENTR");
    EXPECT_EQ(panelsim::events::CardRead(PanelKind::Apm4420, false, ' ', "9", "OK", "MAIN ENTRANCE"),
              "  1 9 OK MAIN ENTRANC");
    EXPECT_EQ(panelsim::events::Input(3, true), "#3 ALARM");
    EXPECT_EQ(panelsim::events::MemoryError(5).substr(13, 1), "5") << "the digit is the 14th character";
}

// Sends one framed command to the panels; the marker of the reply ("" for none).
std::string answerTo(panelsim::NetworkPanels &panels, const std::string &text) {
    std::string reply;
    panels.onReceive(std::string("\x02\x01") + "01\t\x03\n\x01" + text + "\r\n",
                     [&](std::string_view bytes) { reply.append(bytes); });
    // The reply repeats the command, so the marker is what stands between that echo and the two
    // closing bytes. For "N 05-N" answered with " ?", 6 characters of echo are skipped and 2
    // remain. No echo and an echo without a marker both give "".
    const std::size_t echo = reply.find(text);
    return echo == std::string::npos ? std::string() : reply.substr(echo + text.size(), reply.size() - echo - text.size() - 2);
}

TEST(ApmPanel, ATestSetsThePanelsNextAnswerOnce) {
    panelsim::NetworkPanels panels;
    panels.addPanel(5, true, PanelKind::Apm4410);
    // A 4410 does not know this line, so " ?" is its own answer and a "+" further down can only
    // come from the test.
    EXPECT_EQ(answerTo(panels, "N 05-N"), " ?");
    panels.setNextAnswer(5, "+");
    EXPECT_EQ(answerTo(panels, "Y 05"), "+") << "polls keep their own script";
    // The set answer was not used up by the poll; it serves this line, and the next one gets the
    // panel's own " ?" again.
    EXPECT_EQ(answerTo(panels, "N 05-N"), "+");
    EXPECT_EQ(answerTo(panels, "N 05-N"), " ?");
    panels.setNextAnswer(5, " ?");
    EXPECT_EQ(answerTo(panels, "U 05-1;A"), " ?");
    EXPECT_TRUE(panels.apmAt(5)->cards().empty()) << "a line answered otherwise than \"+\" is not kept";
    panels.setNextAnswer(6, "");
    // An empty answer stands for a panel that says nothing; it too is used once, and the repeated
    // line gets its "+".
    EXPECT_EQ(answerTo(panels, "U 06-1;A"), "");
    EXPECT_EQ(answerTo(panels, "U 06-1;A"), "+");
    EXPECT_EQ(panels.apmAt(6)->cards().size(), 1u);
    EXPECT_TRUE(panels.apmAt(5)->cards().empty()) << "each door keeps its own cards";
}

// At 9600 baud and ten bits a character the line carries 960 characters a second, so 1920 bytes
// need two seconds and the 200 ms of pumping can take only part of them.
TEST(PacedPty, ReadsNoFasterThanTheBaudRateAndTheRestWaits) {
    panelsim::PtyFarEnd far;
    std::string received;
    far.setReceiver([&](std::string_view bytes) { received.append(bytes); });
    far.setReadRate(9600);
    // O_NOCTTY keeps the terminal from becoming the test's controlling one. O_NONBLOCK matters
    // because writer and reader share this thread: a write that waited for room would stop the
    // pumping that makes it.
    const int terminal = ::open(far.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    const std::string bytes(1920, 'x'); // two seconds of the line
    QElapsedTimer clock;
    // Started before the write, so the measured time is never shorter than the time the reader
    // had.
    clock.start();
    ASSERT_EQ(::write(terminal, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    panelsim::PumpFor(200);
    // Taken before the clock is read for the limit; any delay in between only raises the limit and
    // cannot fail the test wrongly.
    const std::size_t taken = received.size();
    // However fast the machine, a 9600-baud line carries 0.96 characters a millisecond, and a
    // read after a pause takes at most the burst more.
    const double carried = static_cast<double>(clock.elapsed()) * 0.96 + panelsim::PtyFarEnd::kPacedBurst;
    EXPECT_LE(static_cast<double>(taken), carried);
    EXPECT_LT(taken, bytes.size()) << "the rest waits in the terminal";
    // Without this, a reader that takes nothing at all would pass the two checks above.
    EXPECT_GT(taken, 0u);
    // A rate of 0 lifts the pacing, and the waiting bytes must then arrive in full: they were
    // delayed, not dropped.
    far.setReadRate(0);
    EXPECT_TRUE(panelsim::PumpUntil([&] { return received.size() == bytes.size(); }, 5000));
    EXPECT_EQ(received, bytes);
    ::close(terminal);
}

} // namespace
