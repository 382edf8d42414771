// The report requests a test or a person gives panelsim: each line becomes the report line of
// its panel's model and what the panel keeps of the point; lines it cannot read, and panels
// that are not there, are refused with the reason.
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/report_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace panelsim;

// The report lines the panels send on their next tick.
std::vector<std::string> sentLines(NetworkPanels &panels) {
    std::vector<std::string> lines;
    panels.onTick([&](std::string_view bytes) { lines.emplace_back(bytes); });
    return lines;
}

TEST(ReportRequests, EachRequestIsItsModelsReportLine) {
    struct Case {
        const char *request;
        PanelKind kind;
        std::string line; // the text the report line carries
    };
    const Case cases[] = {
        {"door 7 open", PanelKind::Apm4420p, "DOOR OPEN"},
        {"door 7 closed", PanelKind::Apm4420p, "DOOR CLOSED"},
        {"door 7 ajar", PanelKind::Apm4420e, "DOOR AJAR"},
        {"input 7 5 alarm", PanelKind::Apm4420p, "#005 ALARM"},
        {"input 7 5 fail", PanelKind::Apm4420k, "#005 FAIL"},
        {"input 7 3 normal", PanelKind::Apm4420, "#3 NORMAL"},
        {"output 7 3 on", PanelKind::Apm4420p, "OUTPUT  003 ON"},
        {"card 7 000123 OK LOBBY", PanelKind::Apm4420p, "  1 000123 OK LOBBY"},
        {"card 7 55 TZ", PanelKind::Apm4420, " *1 55 TZ "},
        {"card 7 55 ** MAIN", PanelKind::Apm4410, " *1 55 ** MAIN"},
    };
    for (const Case &c : cases) {
        NetworkPanels panels;
        panels.addPanel(7, false, c.kind);
        panels.onReceive("\x02\x01" "01\t\x03\n\x01" "B 00-F\r\n", [](std::string_view) {});
        std::string error;
        ASSERT_TRUE(TakeReportRequest(panels, c.request, error)) << c.request << ": " << error;
        const auto lines = sentLines(panels);
        ASSERT_EQ(lines.size(), 1u) << c.request;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.request << " sent " << lines[0];
    }
}

TEST(ReportRequests, ThePanelKeepsWhatItReported) {
    NetworkPanels panels;
    panels.addPanel(7, false, PanelKind::Apm4420p);
    std::string error;
    ASSERT_TRUE(TakeReportRequest(panels, "door 7 ajar", error));
    ASSERT_TRUE(TakeReportRequest(panels, "output 7 3 on", error));
    ASSERT_TRUE(TakeReportRequest(panels, "input 7 5 alarm", error));
    ApmPanel &panel = *panels.panelModel(7);
    EXPECT_EQ(panel.doorContacts().at(0), "ajar");
    EXPECT_EQ(panel.outputs().at(3), "on");
    EXPECT_EQ(panel.answer("O 07-Q;003:S"), " N") << "its queries answer by what it reported";
    EXPECT_EQ(panel.answer("I 07-Q;005:S"), " N");
}

TEST(ReportRequests, LinesItCannotReadAreRefusedWithTheReason) {
    NetworkPanels panels;
    panels.addPanel(7, false, PanelKind::Apm4420p);
    for (const char *line : {"door 8 open", "door 7 shut", "input 7 x alarm", "output 7 3 dim", "card 7 5 LONG",
                             "wave 7 hello", "door"}) {
        std::string error;
        EXPECT_FALSE(TakeReportRequest(panels, line, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    EXPECT_TRUE(sentLines(panels).empty());
}

} // namespace
