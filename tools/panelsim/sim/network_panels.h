#pragma once
// The panels of a whole network as the I/O server's network sees them: a panel per address
// that answers its poll ("+", a scripted marker, or nothing), asks for the network login
// (" L") on its first door until the right "G nn-L:" comes, holds its event lines while the
// host has asked it to ("B 00-B") and lets them go on "B 00-F" (all) or "B 00-F<k>" (k of
// them), answers the link check "Chk" unless a loop failure is scripted, and takes the
// broadcasts of time, date and year, noting a weekday that does not fit the date. A panel of
// model 4410, 4420 or 4420e keeps the download lines it can read and refuses (" ?") the
// others; every 4420e and later takes the holidays sent to the whole network ("H 00-"). A 4420p (or 4420k) numbers
// its events once the host starts the numbering: while the network holds its events it keeps
// them back until the host asks for them again ("B nn-R;#a-") or says it has them all
// ("B nn-F"); it answers "B nn-Q;#" with the oldest, a middle and the newest number it keeps,
// sends kept events again on "B nn-R;#a-b", and can lose numbered events on the line.
#include "tools/panelsim/sim/apm_panel.h"
#include "tools/panelsim/sim/packet_panel.h"

#include <deque>
#include <map>
#include <optional>
#include <string>

namespace panelsim {

class NetworkPanels : public PacketPanel {
public:
    NetworkPanels();

    // A panel at the address; a dual-door panel also answers at the next address, where it
    // keeps the second door's lines.
    void addPanel(int address, bool dualDoor = false, PanelKind kind = PanelKind::Plain);
    // What the panel (or its second door) at the address kept; nullptr for no panel there.
    const ApmPanel *apmAt(int address) const;
    // The next line other than a poll to the address is answered with this marker ("" is no
    // answer), whether the panel can read it or not; only a line answered "+" is kept.
    void setNextAnswer(int address, const std::string &marker);
    // An input of the panel at the address that its state queries find in alarm (or not).
    void setInputAlarm(int address, int input, bool alarm);
    // What the panel at the address (or its second door's) keeps of its own points.
    ApmPanel *panelModel(int address);
    // The markers the panel's next polls are answered with, in turn; the last one stays ("" is
    // no answer at all).
    void setPollAnswers(int address, std::deque<std::string> markers);
    // A 4420p at the address numbers its next event n (and numbers events from now on).
    void setNextEventNumber(int address, int n);
    // The next `count` numbered events of the 4420p at the address are numbered and kept, but
    // never reach the line.
    void loseEvents(int address, int count);
    // A point of the 4420p whose state queries are answered " ~".
    void setPointFailed(int address, char kind, int number, bool failed);
    // Polls of the panel's first door are answered " L" until "G nn-L:<password>" comes.
    void requireLogin(int address, const std::string &password);
    // The next `answered` checks are answered, the `unanswered` after them are not, and those
    // after them are again.
    void scriptLoop(int answered, int unanswered);
    void setLoopFailure(bool failing) { loopFailing_ = failing; }
    // An event line of the reader at the address, held while the panels hold their events.
    // Panels of models 4410 and 4420 number no events: their lines carry no checksum field.
    void queueEvent(int address, const std::string &text, const std::string &stamp = {});

    bool holding() const { return holding_; }
    std::size_t heldEvents() const { return held_.size(); }
    const std::string &bufferPassword() const { return bufferPassword_; }
    bool loggedIn(int address) const;
    // "D 00-" broadcasts whose weekday did not fit the date (checked when the year comes).
    int weekdayMismatches() const { return weekdayMismatches_; }
    int checksSeen() const { return checksSeen_; }

private:
    struct Panel {
        std::deque<std::string> pollMarkers{"+"};
        std::string password;
        bool loggedIn = true;
        bool firstDoor = true;
        ApmPanel apm;
        std::optional<std::string> nextAnswer;
        // 4420p: numbered events kept back while the network holds its events.
        std::deque<std::string> keptBack;
        bool released = false;
        int toLose = 0;
    };

    std::string markerFor(const Command &command);
    bool unanswered(const Command &command);
    std::string broadcastMarker(const std::string &text);
    std::string pollMarker(Panel &panel);
    std::string downloadMarker(Panel &panel, const std::string &text);
    void release(std::size_t count);
    // The panel that numbers the events of the reader at the address (the first door's).
    Panel *numberingPanel(int address);
    void queueNumberedEvent(Panel &panel, const std::string &body);
    void answerEvents(Panel &panel, const std::string &text);
    void checkWeekday(const std::string &yearCommand);
    Panel *panelAt(int address);

    std::map<int, Panel> panels_;
    struct HeldEvent {
        std::string body;
        bool checksum = true;
    };
    std::deque<HeldEvent> held_;
    bool holding_ = false;
    bool loopFailing_ = false;
    int loopAnswered_ = -1; // checks still answered before the scripted failure; -1 none
    int loopUnanswered_ = 0;
    std::string bufferPassword_;
    std::string dateCommand_;
    int weekdayMismatches_ = 0;
    int checksSeen_ = 0;
};

// The two-digit panel address of a command "X nn..." (00 is every panel), or -1.
int CommandAddress(const std::string &text);

} // namespace panelsim
