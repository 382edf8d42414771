/*
 * Plays a network of panels through two rules given to the base class: unanswered says whether a
 * command meets silence, and markerFor picks the marker of an answer. Both use up scripted
 * answers, so the marker must not be asked for a command that was skipped. Events enter through
 * queueEvent and go to queueReport at once or, while a broadcast has set holding_, after a wait.
 * Numbered events wait in their panel's keptBack, the others in the shared held_.
 */
#include "tools/panelsim/sim/network_panels.h"

#include <QDate>

#include <cstdlib>

namespace panelsim {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "Y nn": the poll of the panel at nn.
bool isPoll(const std::string &text) { return text.size() == 4 && text[0] == 'Y'; }

} // namespace

// "G 12-L:x" gives 12, "B 00-F" gives 0, and "Chk" is too short and gives -1.
int CommandAddress(const std::string &text) {
    if (text.size() < 4 || text[1] != ' ' || !isDigit(text[2]) || !isDigit(text[3]))
        return -1;
    return (text[2] - '0') * 10 + (text[3] - '0');
}

NetworkPanels::NetworkPanels() {
    setMarkerRule([this](const Command &command) { return markerFor(command); });
    setSkipRule([this](const Command &command) { return unanswered(command); });
}

// An address already in use gets a fresh panel, without the old one's scripts and state. The
// second door is a Panel of its own; firstDoor false exempts its polls from the login and leaves
// the numbering of its events to the first door.
void NetworkPanels::addPanel(int address, bool dualDoor, PanelKind kind) {
    Panel first;
    first.apm = ApmPanel(kind);
    panels_[address] = first;
    if (dualDoor) {
        Panel second;
        second.firstDoor = false;
        second.apm = ApmPanel(kind);
        panels_[address + 1] = second;
    }
}

const ApmPanel *NetworkPanels::apmAt(int address) const {
    const auto found = panels_.find(address);
    return found == panels_.end() ? nullptr : &found->second.apm;
}

void NetworkPanels::setNextAnswer(int address, const std::string &marker) {
    if (Panel *panel = panelAt(address))
        panel->nextAnswer = marker;
}

// The pointer leads into a std::map, so adding panels at other addresses does not invalidate it.
NetworkPanels::Panel *NetworkPanels::panelAt(int address) {
    const auto found = panels_.find(address);
    return found == panels_.end() ? nullptr : &found->second;
}

ApmPanel *NetworkPanels::panelModel(int address) {
    Panel *panel = panelAt(address);
    return panel ? &panel->apm : nullptr;
}

void NetworkPanels::setInputAlarm(int address, int input, bool alarm) {
    if (Panel *panel = panelAt(address))
        panel->apm.setInputAlarm(input, alarm);
}

void NetworkPanels::setPollAnswers(int address, std::deque<std::string> markers) {
    // An empty list is ignored because pollMarkers must never be empty: its front is read without
    // a check.
    if (Panel *panel = panelAt(address); panel && !markers.empty())
        panel->pollMarkers = std::move(markers);
}

void NetworkPanels::requireLogin(int address, const std::string &password) {
    if (Panel *panel = panelAt(address)) {
        panel->password = password;
        panel->loggedIn = false;
    }
}

bool NetworkPanels::loggedIn(int address) const {
    const auto found = panels_.find(address);
    return found != panels_.end() && found->second.loggedIn;
}

void NetworkPanels::scriptLoop(int answered, int unanswered) {
    loopAnswered_ = answered;
    loopUnanswered_ = unanswered;
}

void NetworkPanels::setNextEventNumber(int address, int n) {
    if (Panel *panel = panelAt(address))
        panel->apm.setNextEventNumber(n);
}

void NetworkPanels::loseEvents(int address, int count) {
    if (Panel *panel = panelAt(address))
        panel->toLose = count;
}

void NetworkPanels::setPointFailed(int address, char kind, int number, bool failed) {
    if (Panel *panel = panelAt(address))
        panel->apm.setPointFailed(kind, number, failed);
}

NetworkPanels::Panel *NetworkPanels::numberingPanel(int address) {
    Panel *panel = panelAt(address);
    if (panel && !panel->firstDoor)
        panel = panelAt(address - 1);
    return panel && panel->apm.numbersEvents() && panel->apm.numbering() ? panel : nullptr;
}

void NetworkPanels::queueNumberedEvent(Panel &panel, const std::string &body) {
    // Numbered before the loss is decided, so a lost event still uses up its number and leaves a
    // gap the host can notice.
    const std::string line = panel.apm.numberEvent(body);
    if (panel.toLose > 0) {
        --panel.toLose; // numbered and kept, lost on the line
        return;
    }
    if (holding_ && !panel.released)
        panel.keptBack.push_back(line);
    else
        queueReport(line, false);
}

// Either form marks the panel released, so its later events go straight out even while the network
// holds. The kept-back lines are dropped here; for an R the lines come from keptFrom instead.
void NetworkPanels::answerEvents(Panel &panel, const std::string &text) {
    // "B nn-R;#aaaaa-bbbbb", "B nn-R;#aaaaa-" or "B nn-F", already taken.
    const std::string body = text.substr(5);
    panel.released = true;
    panel.keptBack.clear(); // the host has them, or gets them now
    if (!body.starts_with("R;#"))
        return;
    const int from = std::atoi(body.c_str() + 3);
    // In the body the first number starts at 3 and the second at 9: "R;#00120-00125" asks for 120
    // to 125, while "R;#00120-" is just 9 characters long and has no end.
    const std::optional<int> to = body.size() > 9 ? std::optional<int>(std::atoi(body.c_str() + 9)) : std::nullopt;
    for (const std::string &line : panel.apm.keptFrom(from, to))
        queueReport(line, false);
}

void NetworkPanels::queueEvent(int address, const std::string &text, const std::string &stamp) {
    if (Panel *numbering = numberingPanel(address)) {
        queueNumberedEvent(*numbering, EventBody(stamp, address, text));
        return;
    }
    const Panel *panel = panelAt(address);
    // The checksum choice is stored with the event, so a held line later goes out just as it would
    // have at once.
    const HeldEvent event{EventBody(stamp, address, text), !panel || panel->apm.kind() == PanelKind::Plain};
    if (holding_)
        held_.push_back(event);
    else
        queueReport(event.body, event.checksum);
}

// Sends the oldest first and stops when none are left, so a count above the number held does no
// harm.
void NetworkPanels::release(std::size_t count) {
    for (; count > 0 && !held_.empty(); --count) {
        queueReport(held_.front().body, held_.front().checksum);
        held_.pop_front();
    }
}

// Changes state as well as deciding: a scripted silence is used up here, while other scripted
// answers are left for markerFor.
bool NetworkPanels::unanswered(const Command &command) {
    if (command.text == "Chk") {
        ++checksSeen_;
        // After scriptLoop(2, 1) two checks count loopAnswered_ down to 0, the third is silent and
        // the fourth is answered again, unless loopFailing_ silences them.
        if (loopAnswered_ > 0) {
            --loopAnswered_;
        } else if (loopAnswered_ == 0 && loopUnanswered_ > 0) {
            --loopUnanswered_;
            return true;
        }
        return loopFailing_;
    }
    const int address = CommandAddress(command.text);
    if (address <= 0)
        return false;
    Panel *panel = panelAt(address);
    if (!panel)
        return true; // nobody at that address
    if (!isPoll(command.text)) {
        if (!panel->nextAnswer || !panel->nextAnswer->empty())
            return false;
        panel->nextAnswer.reset(); // this turn's answer is silence
        return true;
    }
    // A first door still waiting for its login answers " L", so a silent marker stays in the list
    // until the login has come.
    if ((panel->firstDoor && !panel->loggedIn) || !panel->pollMarkers.front().empty())
        return false;
    pollMarker(*panel); // this turn's answer is silence
    return true;
}

// The last marker is never taken out: with "" and then "+", the first poll is silent and all later
// ones get "+".
std::string NetworkPanels::pollMarker(Panel &panel) {
    const std::string marker = panel.pollMarkers.front();
    if (panel.pollMarkers.size() > 1)
        panel.pollMarkers.pop_front();
    return marker;
}

std::string NetworkPanels::markerFor(const Command &command) {
    const std::string &text = command.text;
    const int address = CommandAddress(text);
    if (address == 0)
        return broadcastMarker(text);
    Panel *panel = address > 0 ? panelAt(address) : nullptr;
    if (!panel)
        return "+";
    if (isPoll(text)) {
        if (panel->firstDoor && !panel->loggedIn)
            return " L";
        return pollMarker(*panel);
    }
    // An address above 0 means at least four characters, so comparing from 4 cannot throw. In "G
    // 12-L:abc" the password starts at 7. A wrong one returns before a scripted next answer is
    // used up; a right one goes on like any other line.
    if (text.starts_with("G ") && text.compare(4, 3, "-L:") == 0) {
        if (!panel->password.empty() && text.substr(7) != panel->password)
            return " ?";
        panel->loggedIn = true;
    }
    const std::string marker = downloadMarker(*panel, text);
    // Only an accepted line releases events or sends them again; after a refusal the host has to
    // ask once more.
    if (marker == "+" && panel->apm.numbersEvents() && text[0] == 'B' &&
        (text.compare(4, 4, "-R;#") == 0 || text.compare(4, std::string::npos, "-F") == 0))
        answerEvents(*panel, text);
    return marker;
}

std::string NetworkPanels::downloadMarker(Panel &panel, const std::string &text) {
    if (panel.nextAnswer) {
        const std::string marker = *panel.nextAnswer;
        panel.nextAnswer.reset();
        // A scripted answer bypasses the panel's own, so an accepted line has to be stored
        // explicitly.
        if (marker == "+")
            panel.apm.take(text);
        return marker;
    }
    return panel.apm.answer(text);
}

std::string NetworkPanels::broadcastMarker(const std::string &text) {
    if (text == "B 00-B" || text.starts_with("B 00-B:")) {
        bufferPassword_ = text.size() > 7 ? text.substr(7) : std::string();
        holding_ = true;
        // Panels released during an earlier hold start keeping their numbered events back again.
        for (auto &[address, panel] : panels_)
            panel.released = false;
    } else if (text == "B 00-F") {
        // This exact match must come before the prefix test below, where a missing count would
        // read as 0 and release nothing. The shared events go first, then each panel's kept-back
        // lines in address order.
        release(held_.size());
        holding_ = false;
        for (auto &[address, panel] : panels_) {
            for (const std::string &line : panel.keptBack)
                queueReport(line, false);
            panel.keptBack.clear();
        }
    } else if (text.starts_with("B 00-F")) {
        // Lets the oldest go while the hold continues; numbered events in keptBack are not
        // touched.
        release(static_cast<std::size_t>(std::atoi(text.c_str() + 6)));
    } else if (text.starts_with("D 00-")) {
        dateCommand_ = text;
    } else if (text.starts_with("Y 00-")) {
        checkWeekday(text);
    } else if (text.starts_with("H 00-")) {
        // Holidays for the whole network: every panel that keeps them takes them.
        for (auto &[address, panel] : panels_)
            if (panel.firstDoor && panel.apm.keepsHolidays())
                panel.apm.take(text);
    }
    return "+";
}

void NetworkPanels::checkWeekday(const std::string &yearCommand) {
    // "D 00-mm/dd;w" with Monday 1 ... Sunday 7, then "Y 00-yy,D".
    if (dateCommand_.size() < 12)
        return;
    const int month = std::atoi(dateCommand_.c_str() + 5);
    const int day = std::atoi(dateCommand_.c_str() + 8);
    const int weekday = std::atoi(dateCommand_.c_str() + 11);
    const QDate date(2000 + std::atoi(yearCommand.c_str() + 5), month, day);
    if (!date.isValid() || date.dayOfWeek() != weekday)
        ++weekdayMismatches_;
    // Each date is checked once; a year with no new date before it is ignored.
    dateCommand_.clear();
}

} // namespace panelsim
