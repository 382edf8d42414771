// The simulated 4420p: the lines it reads and refuses, its numbered events (the number, the sum,
// the ring of the last ones and its size from the options, the wrap after 64999) and how the
// network of panels answers the host's buffer report, replay and end-of-replay requests while
// it holds its events.
#include "tools/panelsim/sim/apm_panel.h"
#include "tools/panelsim/sim/network_panels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using panelsim::ApmPanel;
using panelsim::PanelKind;

// Many refused lines sit right beside an accepted one, to pin down a limit or a width: a time of
// 120 is read but 121 and 000 are not, and 30 fails because three digits are required.
TEST(ApmPanel4420p, ReadsItsOwnLinesAndRefusesMalformedOnes) {
    const struct {
        const char *line;
        bool taken;
    } cases[] = {
        {"O 07-P;2:009", true},      {"O 07-P;5:120", true},       {"O 07-P;5:121", false},
        {"O 07-P;5:000", false},     {"O 07-P;5:30", false},       {"O 07-N;005", true},
        {"O 07-F;005", true},        {"O 07-N;000", false},        {"O 07-N;5", false},
        {"O 07-2N", false},          {"O 07-T;005:B", true},       {"O 07-T;005:b", false},
        {"I 07-X;005", true},        {"I 07-C;005", true},         {"I 07-X;100", false},
        {"I 07-T;001:AB", true},     {"I 07-T;001:", true},        {"I 07-V;1:S", true},
        {"I 07-V;2:U", true},        {"I 07-V;3:S", false},        {"I 07-V;1:X", false},
        {"X 07-W", true},            {"X 07-C", true},             {"X 07-R", false},
        {"A 07-A;05,10", true},      {"A 07-A;5,10", false},       {"A 07-S;FRONT", true},
        {"A 07-L;1", true},          {"A 07-L;2", false},          {"A 07-P;05,30", true},
        {"M 07-I;2:2,3:1", true},    {"M 07-I;2:2", false},        {"K 07-E;N", true},
        {"K 07-E;X", false},         {"K 07-T;AB", true},          {"K 07-I;12", true},
        {"K 07-16", true},           {"G 07-S:pw12,pw12", true},   {"G 07-S:pw12,pw13", false},
        {"G 07-S:", true},           {"G 07-L:pw12", true},        {"B 07-#;N", true},
        {"B 07-F", true},            {"B 07-R;#00011-00013", true}, {"B 07-R;#00011-", true},
        {"B 07-R;#0011-", false},    {"B 07-R;#00011-13", false},  {"B 07-Z", false},
    };
    for (const auto &c : cases) {
        // A panel of its own for each line keeps the cases independent of their order.
        ApmPanel panel(PanelKind::Apm4420p);
        EXPECT_EQ(panel.take(c.line), c.taken) << "\"" << c.line << "\"";
    }
}

TEST(ApmPanel4420p, AnswersItsStateQueriesByThePointsState) {
    ApmPanel panel(PanelKind::Apm4420p);
    // Output 5 has not been switched yet, so it answers as off; the same query gives " N" once the
    // line below has turned it on.
    EXPECT_EQ(panel.answer("O 07-Q;005:S"), " F");
    ASSERT_EQ(panel.answer("O 07-N;005"), "+");
    EXPECT_EQ(panel.answer("O 07-Q;005:S"), " N");
    panel.setInputAlarm(3, true);
    EXPECT_EQ(panel.answer("I 07-Q;003:S"), " N");
    // Input 3 is still in alarm here, so the next answer shows that failure takes precedence over
    // the state.
    panel.setPointFailed('I', 3, true);
    EXPECT_EQ(panel.answer("I 07-Q;003:S"), " ~") << "a failed point, whatever its state";
    EXPECT_EQ(panel.answer("I 07-Q;000:S"), " ?");
    // Five queries were sent, but the one for point 000 was refused and does not count; the "N"
    // command is no query.
    EXPECT_EQ(panel.queriesAnswered(), 4);
}

// The sum of a numbered line: every character through the ">" as a signed byte.
bool sumHolds(const std::string &line) {
    const std::size_t close = line.find('>');
    long sum = 0;
    // The loop includes the ">" itself. For "RDR 07 #001 ALARM <00001>" the characters add up to
    // 1371, so the line has to end in ">1371". The cast fixes the sign where plain char differs
    // between platforms: byte 0xE9 counts as -23, not 233.
    for (std::size_t i = 0; i <= close; ++i)
        sum += static_cast<signed char>(line[i]);
    // The sum must be all that follows the ">", in decimal and without padding.
    return close != std::string::npos && line.substr(close + 1) == std::to_string(sum);
}

TEST(ApmPanel4420p, NumbersItsEventsOverTheWrapAndKeepsTheLastOfThem) {
    ApmPanel panel(PanelKind::Apm4420p);
    ASSERT_TRUE(panel.take("C 07-B,123,7:1,9,B,C:F"));
    EXPECT_EQ(panel.ringSize(), 200u) << "\",7:1\" is a buffer of 200 events";
    ASSERT_TRUE(panel.take("B 07-#;N"));
    EXPECT_TRUE(panel.numbering());
    const std::string first = panel.numberEvent("RDR 07 #001 ALARM");
    EXPECT_TRUE(first.starts_with("RDR 07 #001 ALARM <00001>")) << first;
    EXPECT_TRUE(sumHolds(first)) << first;

    // From 64900, 250 events use 64900 to 64999 (100 of them) and then 0 to 149 (150). The ring
    // holds 200, so event 1 from above and the first 50 of these drop out, leaving 64950 as the
    // oldest and 149 as the newest.
    panel.setNextEventNumber(64900);
    for (int i = 0; i < 250; ++i)
        panel.numberEvent("RDR 07 #002 NORMAL");
    ASSERT_EQ(panel.kept().size(), 200u);
    EXPECT_EQ(panel.kept().front().number, 64950);
    EXPECT_EQ(panel.kept().back().number, 149) << "64999 is followed by 0";
    EXPECT_EQ(panel.nextEventNumber(), 150);

    const auto numbers = [&](const std::vector<std::string> &lines) {
        std::vector<int> found;
        // Reading starts behind the "<" and stops at the ">", so "<00147>" gives 147; the leading
        // zeros do not make it octal.
        for (const std::string &line : lines)
            found.push_back(std::atoi(line.c_str() + line.find('<') + 1));
        return found;
    };
    // The second argument is the last number wanted, itself included, and not a count. It may be
    // smaller than the first, since the range follows the order of events and not the size of the
    // numbers.
    EXPECT_EQ(numbers(panel.keptFrom(64998, 1)), (std::vector<int>{64998, 64999, 0, 1})) << "over the wrap";
    EXPECT_EQ(numbers(panel.keptFrom(147, std::nullopt)), (std::vector<int>{147, 148, 149})) << "to the newest";
    // 10 to 149 makes 140 events.
    EXPECT_EQ(panel.keptFrom(10, std::nullopt).size(), 140u);
    EXPECT_EQ(panel.keptFrom(30000, 20).front(), panel.kept().front().line)
        << "a number no longer kept: from the oldest";

    // Sent a second time, the same command throws away the ring as well as the count.
    ASSERT_TRUE(panel.take("B 07-#;N"));
    EXPECT_TRUE(panel.kept().empty()) << "numbering starts over";
    EXPECT_EQ(panel.nextEventNumber(), 1);
}

// The host's side of the link: framed commands, replies and report lines.
struct Host {
    // Returns the echoed command with the panel's marker or data behind it, or an empty string
    // when no framed reply came.
    std::string send(const std::string &text) {
        char number[16];
        // Counts the commands in two hex digits, starting with 01, so each frame of this host has
        // its own number.
        std::snprintf(number, sizeof number, "%02X", ++next);
        std::string reply;
        panels.onReceive(std::string("\x02\x01") + number + "\t\x03\n\x01" + text + "\r\n",
                         [&](std::string_view bytes) { reply.append(bytes); });
        const std::size_t header = reply.find("\x03\n\x01");
        // Skips the three header bytes and leaves off the two that end the reply, hence the 5.
        // With the header at 5 and "B 00-B+" as text, the reply is 17 bytes long and 17 - 5 - 5 =
        // 7 characters remain.
        return header == std::string::npos ? std::string() : reply.substr(header + 3, reply.size() - header - 5);
    }
    // The numbers of the report lines sent on the next ticks.
    std::vector<int> numbersSent() {
        std::vector<int> numbers;
        // Ten ticks leave room for several lines to go out one after another. Lines without a "<"
        // are passed over, and a second call returns only what was sent since the first.
        for (int i = 0; i < 10; ++i)
            panels.onTick([&](std::string_view bytes) {
                // Copied because atoi needs a terminating zero, which a string_view does not
                // promise.
                const std::string line(bytes);
                if (const std::size_t mark = line.find('<'); mark != std::string::npos)
                    numbers.push_back(std::atoi(line.c_str() + mark + 1));
            });
        return numbers;
    }
    void events(int count) {
        for (int i = 0; i < count; ++i)
            panels.queueEvent(7, "#001 ALARM");
    }
    panelsim::NetworkPanels panels;
    unsigned next = 0;
};

// One sequence that must stay in order: hold, ask, replay, release, loss. Each step relies on the
// numbers used up before it.
TEST(NetworkPanels4420p, KeepsItsEventsBackWhileHoldingAndSendsWhatTheHostAsksFor) {
    Host host;
    host.panels.addPanel(7, true, PanelKind::Apm4420p);
    host.panels.setNextEventNumber(7, 64998);
    EXPECT_EQ(host.send("B 00-B:pw"), "B 00-B:pw+");
    host.events(4); // 64998, 64999, 0, 1
    host.panels.queueEvent(8, "DOOR OPEN"); // the second door's reader: the same numbering
    EXPECT_TRUE(host.numbersSent().empty()) << "held";
    EXPECT_EQ(host.send("B 07-Q;#"), "B 07-Q;# 64998 00000 00002") << "no marker";
    // Without an end number the replay runs to the newest event and also ends the holding. 64998
    // was not asked for and is not sent.
    EXPECT_EQ(host.send("B 07-R;#64999-"), "B 07-R;#64999-+");
    EXPECT_EQ(host.numbersSent(), (std::vector<int>{64999, 0, 1, 2}));
    host.events(1);
    EXPECT_EQ(host.numbersSent(), std::vector<int>{3}) << "released: sent at once";
    // A closed range sends events again although they have already gone out once, as they stay in
    // the ring.
    EXPECT_EQ(host.send("B 07-R;#00000-00001"), "B 07-R;#00000-00001+");
    EXPECT_EQ(host.numbersSent(), (std::vector<int>{0, 1}));

    // The next three events are numbered 4, 5 and 6; the first two use up their numbers but do not
    // reach the host, which can tell from the gap what to ask for.
    host.panels.loseEvents(7, 2);
    host.events(3);
    EXPECT_EQ(host.numbersSent(), std::vector<int>{6}) << "4 and 5 lost on the line";
    EXPECT_EQ(host.send("B 07-R;#00004-00005"), "B 07-R;#00004-00005+");
    EXPECT_EQ(host.numbersSent(), (std::vector<int>{4, 5})) << "but kept";
}

TEST(NetworkPanels4420p, EverythingInLetsTheKeptEventsGoUnsent) {
    Host host;
    host.panels.addPanel(7, false, PanelKind::Apm4420p);
    host.panels.setNextEventNumber(7, 1);
    EXPECT_EQ(host.send("B 00-B"), "B 00-B+");
    host.events(2);
    // Addressed to panel 7 itself, the command drops events 1 and 2 from sending and ends the
    // holding, so event 3 goes straight out.
    EXPECT_EQ(host.send("B 07-F"), "B 07-F+");
    EXPECT_TRUE(host.numbersSent().empty()) << "the host has them";
    host.events(1);
    EXPECT_EQ(host.numbersSent(), std::vector<int>{3});
}

TEST(NetworkPanels4420p, TheNetworksReleaseSendsWhatWasKeptBack) {
    Host host;
    host.panels.addPanel(7, false, PanelKind::Apm4420p);
    host.panels.setNextEventNumber(7, 1);
    EXPECT_EQ(host.send("B 00-B"), "B 00-B+");
    host.events(2);
    // The same letter sent to 00 has the opposite effect on the waiting events: they are sent, not
    // dropped.
    EXPECT_EQ(host.send("B 00-F"), "B 00-F+");
    EXPECT_EQ(host.numbersSent(), (std::vector<int>{1, 2}));
}

} // namespace
