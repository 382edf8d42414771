/*
 * Turns a one-line text request into a change of a simulated panel and a queued event. The line is
 * split at whitespace, the address is checked and the panel looked up; then the first branch that
 * fits updates the panel, where it has state to keep, and queues the event. A request that fits no
 * branch ends in the same error as one that is too short.
 */
#include "tools/panelsim/sim/report_requests.h"

#include "tools/panelsim/sim/network_panels.h"

#include <sstream>
#include <vector>

namespace panelsim {

namespace {

// The limit of five digits keeps stoi within range; value is left alone on failure.
bool numberOf(const std::string &text, int &value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5)
        return false;
    value = std::stoi(text);
    return true;
}

// The kinds whose input events carry a state word instead of just alarm or no alarm.
bool numbered(PanelKind kind) { return kind == PanelKind::Apm4420p || kind == PanelKind::Apm4420k; }

} // namespace

bool TakeReportRequest(NetworkPanels &panels, const std::string &line, std::string &error) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    int address = 0;
    // The word count is tested first, because words[1] and words[2] are read without further
    // checks from here on.
    if (words.size() < 3 || !numberOf(words[1], address)) {
        error = "not a request: " + line;
        return false;
    }
    ApmPanel *panel = panels.panelModel(address);
    if (!panel) {
        error = "no panel at " + words[1];
        return false;
    }
    const std::string &what = words[0];
    if (what == "door" && (words[2] == "open" || words[2] == "closed" || words[2] == "ajar")) {
        panel->setDoorContact(0, words[2]);
        panels.queueEvent(address, words[2] == "ajar" ? events::DoorAjar() : events::DoorContact(words[2] == "open"));
        return true;
    }
    int n = 0;
    if (what == "input" && words.size() == 4 && numberOf(words[2], n) &&
        (words[3] == "alarm" || words[3] == "normal" || words[3] == "fail")) {
        // "fail" clears the alarm flag just as "normal" does. Only the numbered kinds report it as
        // FAIL; the others send the same event for both.
        panel->setInputAlarm(n, words[3] == "alarm");
        std::string state = words[3] == "alarm" ? "ALARM" : words[3] == "normal" ? "NORMAL" : "FAIL";
        panels.queueEvent(address, numbered(panel->kind()) ? events::Input4420p(n, state)
                                                           : events::Input(n, words[3] == "alarm"));
        return true;
    }
    if (what == "output" && words.size() == 4 && numberOf(words[2], n) && (words[3] == "on" || words[3] == "off")) {
        panel->setOutputOn(n, words[3] == "on");
        panels.queueEvent(address, events::Output(n, words[3] == "on" ? "ON" : "OFF"));
        return true;
    }
    // The reason must be exactly two characters. Further words are joined with single blanks, so
    // wider gaps in the text are not kept.
    if (what == "card" && words.size() >= 4 && words[3].size() == 2) {
        std::string text;
        for (std::size_t i = 4; i < words.size(); ++i)
            text += (text.empty() ? "" : " ") + words[i];
        const bool granted = words[3] == "OK";
        // Every reason other than "OK", including "**", is marked with an asterisk.
        panels.queueEvent(address, events::CardRead(panel->kind(), false, granted ? ' ' : '*', words[2], words[3], text));
        return true;
    }
    error = "not a request: " + line;
    return false;
}

} // namespace panelsim
