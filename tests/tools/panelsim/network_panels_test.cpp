// The simulator's network of panels as the I/O server's network meets it: held events and
// their release, the poll of each address, the network login, the scripted loop failure, and
// the weekday check of the date broadcast.
#include "tools/panelsim/sim/network_panels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using panelsim::NetworkPanels;

struct Talk {
    // Sends one command as the host frames it; answers what came back (reply headers cut off).
    std::string send(const std::string &text) {
        char number[16];
        std::snprintf(number, sizeof number, "%02X", ++next);
        std::string reply;
        panels.onReceive(std::string("\x02\x01") + number + "\t\x03\n\x01" + text + "\r\n",
                         [&](std::string_view bytes) { reply.append(bytes); });
        const std::size_t header = reply.find("\x03\n\x01");
        return header == std::string::npos ? std::string() : reply.substr(header + 3, reply.size() - header - 5);
    }
    // Report lines sent on the next tick, as their reader texts.
    std::vector<std::string> tick() {
        std::vector<std::string> lines;
        panels.onTick([&](std::string_view bytes) { lines.emplace_back(bytes); });
        return lines;
    }
    NetworkPanels panels;
    unsigned next = 0;
};

TEST(NetworkPanels, EventsAreHeldWhileBufferingAndReleasedInStepsOrAllAtOnce) {
    Talk t;
    t.panels.addPanel(5);
    EXPECT_EQ(t.send("B 00-B:secret"), "B 00-B:secret+");
    EXPECT_TRUE(t.panels.holding());
    EXPECT_EQ(t.panels.bufferPassword(), "secret");
    for (int i = 0; i < 5; ++i)
        t.panels.queueEvent(i % 2 ? 5 : 12, "DOOR FORCED " + std::to_string(i));
    EXPECT_TRUE(t.tick().empty());
    EXPECT_EQ(t.send("B 00-F2"), "B 00-F2+");
    const auto two = t.tick();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0].find("RDR 12 DOOR FORCED 0"), std::string::npos);
    EXPECT_NE(two[1].find("RDR 05 DOOR FORCED 1"), std::string::npos);
    EXPECT_TRUE(t.panels.holding()) << "a step releases some and goes on holding";
    EXPECT_EQ(t.send("B 00-F"), "B 00-F+");
    EXPECT_EQ(t.tick().size(), 3u);
    EXPECT_FALSE(t.panels.holding());
    t.panels.queueEvent(5, "DOOR AJAR");
    EXPECT_EQ(t.tick().size(), 1u) << "not held any more";
}

TEST(NetworkPanels, EachAddressAnswersItsPollAsScriptedAndTheLoginItAsksFor) {
    Talk t;
    t.panels.addPanel(5);
    t.panels.addPanel(9, true);
    t.panels.setPollAnswers(5, {" D", "", "+"});
    t.panels.requireLogin(9, "pass");
    const struct {
        const char *command, *answer;
    } turns[] = {
        {"Y 05", "Y 05 D"},         {"Y 05", ""},     {"Y 05", "Y 05+"},     {"Y 05", "Y 05+"},
        {"Y 07", ""},               {"O 07-1N", ""},  {"Y 09", "Y 09 L"},    {"Y 10", "Y 10+"},
        {"G 09-L:wrong", "G 09-L:wrong ?"},           {"Y 09", "Y 09 L"},    {"G 09-L:pass", "G 09-L:pass+"},
        {"Y 09", "Y 09+"},          {"Chk", "Chk+"},  {"T 00-10:00:00", "T 00-10:00:00+"},
    };
    for (const auto &turn : turns)
        EXPECT_EQ(t.send(turn.command), turn.answer) << turn.command;
    EXPECT_TRUE(t.panels.loggedIn(9));
}

TEST(NetworkPanels, AScriptedLoopFailureLeavesItsChecksUnansweredThenRecovers) {
    Talk t;
    t.panels.scriptLoop(2, 3);
    std::string answers;
    for (int i = 0; i < 7; ++i)
        answers += t.send("Chk").empty() ? '-' : '+';
    EXPECT_EQ(answers, "++---++");
    EXPECT_EQ(t.panels.checksSeen(), 7);
    t.panels.setLoopFailure(true);
    EXPECT_EQ(t.send("Chk"), "");
}

TEST(NetworkPanels, ADateBroadcastWhoseWeekdayDoesNotFitIsNoted) {
    Talk t;
    t.send("D 00-01/01;3");
    t.send("Y 00-25,D"); // 1 January 2025 was a Wednesday
    EXPECT_EQ(t.panels.weekdayMismatches(), 0);
    t.send("D 00-06/15;6");
    t.send("Y 00-25,D"); // a Sunday, sent as Saturday
    EXPECT_EQ(t.panels.weekdayMismatches(), 1);
}

} // namespace
