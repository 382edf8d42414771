// The simulated 4420k: the lines it reads beyond a 4420p's (its option list, the custom Wiegand
// lines, timed anti-passback, limited-use cards, panic times as stored) and refuses, what it
// keeps of them, and the 4420p's numbered events and holidays for the whole network, which it
// shares.
#include "tools/panelsim/sim/apm_panel.h"
#include "tools/panelsim/sim/network_panels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using panelsim::ApmPanel;
using panelsim::PanelKind;

// Both models get the same line, so the two columns show what the 4420k adds. "A 07-P;05,30" is
// read by both, for example, and "A 07-P;05,120" by the 4420k alone; four digits, as in 1200, are
// refused by both.
TEST(ApmPanel4420k, ReadsItsOwnLinesAndRefusesMalformedOnes) {
    const struct {
        const char *line;
        bool taken4420k, taken4420p;
    } cases[] = {
        {"C 07-B,12,1:N,2,3:12,4,7:10,8:6,9,A,B,C:N,D,E,F,H", true, false},
        {"C 07-B,12,1:F,9,B,C:F", true, false},
        {"C 07-B,12,1,9,B,C:F", true, true},
        {"C 07-B,12,1:X,9", false, false},
        {"C 07-O,9,B,C:F,G", false, false},
        {"w 07-A,1,8,9,16,255,0,255,0,F", true, false},
        {"w 07-A", true, false},
        {"w 07-", false, false},
        {"w 07-A;B", false, false},
        {"p 07-015", true, false},
        {"p 07-0150", false, false},
        {"p 07-1a", false, false},
        {"p 07-", false, false},
        {"U 07-1234:AB;L:01/01/99-12/31/99", true, false},
        {"U 07-P1234:AB;L:01/01/99-12/31/99", true, false},
        {"U 07-1234:AB;L:01/01/99", false, false},
        {"U 07-1234:AB;L:1/1/99-12/31/99", false, false},
        {"U 07-1234:;L:01/01/99-12/31/99", false, false},
        {"U 07-1234:AB", true, true},
        {"A 07-P;05,120", true, false},
        {"A 07-P;05,30", true, true},
        {"A 07-P;5,30", false, false},
        {"A 07-P;05,1200", false, false},
        {"K 07-16", true, true},
        {"O 07-N;005", true, true},
    };
    for (const auto &c : cases) {
        // New panels for each line, so that no case depends on what an earlier line left behind.
        ApmPanel k(PanelKind::Apm4420k), p(PanelKind::Apm4420p);
        EXPECT_EQ(k.take(c.line), c.taken4420k) << "4420k: \"" << c.line << "\"";
        EXPECT_EQ(p.take(c.line), c.taken4420p) << "4420p: \"" << c.line << "\"";
    }
}

// The lines build on one another: the card is added, sent again and removed, so their order must
// stay.
TEST(ApmPanel4420k, KeepsWhatItWasTold) {
    ApmPanel panel(PanelKind::Apm4420k);
    ASSERT_TRUE(panel.take("C 07-B,12,1:N,E,F,H,9,B,C:F"));
    // The text is kept from the comma after the site code 12, in the order it was sent.
    EXPECT_EQ(panel.options(), ",1:N,E,F,H,9,B,C:F");
    ASSERT_TRUE(panel.take("w 07-A,1,8,9,16,255,0,255,0,F"));
    ASSERT_TRUE(panel.take("w 07-A,1,12,E,0,13,12,O,25"));
    // A further "w" line is added behind the first and does not replace it; the command and
    // address are cut off.
    EXPECT_EQ(panel.wiegandLines(), (std::vector<std::string>{"A,1,8,9,16,255,0,255,0,F", "A,1,12,E,0,13,12,O,25"}));
    ASSERT_TRUE(panel.take("p 07-015"));
    EXPECT_EQ(panel.timedAntipassback(), "015");
    ASSERT_TRUE(panel.take("U 07-P1234:AB;L:01/01/99-12/31/99"));
    // The P is a flag and not part of the number, so the card is found under "1234". The reference
    // points into the panel's own map and must not be used once the card is removed below.
    const ApmPanel::Card &card = panel.cards().at("1234");
    EXPECT_TRUE(card.overridesPassback);
    EXPECT_EQ(card.letters, "AB");
    EXPECT_EQ(card.limitedFrom, "01/01/99");
    EXPECT_EQ(card.limitedTo, "12/31/99");
    ASSERT_TRUE(panel.take("U 07-1234:C"));
    EXPECT_EQ(panel.cards().at("1234").limitedFrom, "") << "sent again without a range: no longer limited";
    // Nothing after the semicolon means removal.
    ASSERT_TRUE(panel.take("U 07-1234;"));
    EXPECT_TRUE(panel.cards().empty());
    ASSERT_TRUE(panel.take("A 07-P;05,120"));
    // Kept as text, so the leading zero of 05 survives.
    EXPECT_EQ(panel.panic(), "05,120");
}

TEST(ApmPanel4420k, NumbersItsEventsAndKeepsNetworkHolidaysAsA4420pDoes) {
    ApmPanel panel(PanelKind::Apm4420k);
    EXPECT_TRUE(panel.numbersEvents());
    EXPECT_TRUE(panel.keepsHolidays());
    ASSERT_TRUE(panel.take("B 07-#;N"));
    // Only the start is compared, because a sum follows the ">".
    EXPECT_TRUE(panel.numberEvent("RDR 07 #001 ALARM").starts_with("RDR 07 #001 ALARM <00001>"));
    // Just one event has been numbered, so all three numbers in the answer are 1.
    EXPECT_EQ(panel.answer("B 07-Q;#"), " 00001 00001 00001");

    panelsim::NetworkPanels panels;
    panels.addPanel(7, false, PanelKind::Apm4420k);
    std::string reply;
    // The literal is split after "\x02\x01" on purpose: a hex escape takes in every hex digit that
    // follows, so "\x01" and "01" written together would be read as the single escape \x0101.
    panels.onReceive(std::string("\x02\x01") + "01\t\x03\n\x01" + "H 00-10;00:00,12/25-23:59,12/25\r\n",
                     [&](std::string_view bytes) { reply.append(bytes); });
    // The line was addressed to 00, not to 7, and still has to reach this panel.
    ASSERT_EQ(panels.apmAt(7)->holidays().size(), 1u) << reply;
}

} // namespace
