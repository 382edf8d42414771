#pragma once
// The monitoring client's event preferences: how each priority's events look and sound, which
// priorities are listed, what a double click on an event does, and when events acknowledge
// themselves. Kept in [Commander Prefs] of the main INI file; the client holds one set
// program-wide and reloads it whenever an editor of it opens.
#include <array>
#include <cstdint>

namespace orvessa {

// Double-click actions; each code is also the id of its radio button in the preferences.
enum DoubleClickAction : int {
    DcAckClear = 100,
    DcCardGraphic = 112,
    DcComment = 115,
    DcGraphic = 124,
    DcInstructions = 126,
    DcNoAction = 132,
};

// String ids of the priority names "Urgent", "High", "Medium", "Low" (priorities 1-4).
inline constexpr int PriorityUrgentString = 391;
inline constexpr int PriorityLowString = 394;

// A colour as the stored settings hold it: 0x00BBGGRR.
using StoredColor = std::uint32_t;

class EventPrefs {
public:
    // By the priority's name string id, 391-394; other ids read 0 and are not stored.
    StoredColor GetColor(int priorityStringId) const;
    void SetColor(int priorityStringId, StoredColor color);

    // Priorities 1-4; others read false and are not stored.
    bool GetBeep(int priority) const;
    void SetBeep(int priority, bool on);
    // Priorities 0-4; others read false and are not stored.
    bool GetDisplay(int priority) const;
    void SetDisplay(int priority, bool on);

    int GetDoubleClick() const { return doubleClick_; }
    void SetDoubleClick(int action) { doubleClick_ = action; }
    bool GetMinimize() const { return minimize_; }
    void SetMinimize(bool on) { minimize_ = on; }
    bool GetAutoCardGraphic() const { return autoCardGraphic_; }
    void SetAutoCardGraphic(bool on) { autoCardGraphic_ = on; }
    // The delay before an event acknowledges itself; 0 never.
    int GetAutoAckMinutes() const { return autoAckSeconds_ / 60; }
    int GetAutoAckSeconds() const { return autoAckSeconds_; }
    void SetAutoAckSeconds(int seconds) { autoAckSeconds_ = seconds < 0 ? 0 : seconds; }

private:
    std::array<StoredColor, 4> colors_{};
    std::array<bool, 5> beep_{};
    std::array<bool, 5> display_{};
    int doubleClick_ = DcNoAction;
    bool minimize_ = false;
    bool autoCardGraphic_ = false;
    int autoAckSeconds_ = 0;
};

// The client's program-wide set.
EventPrefs &ClientEventPrefs();

void LoadEventPrefs(EventPrefs &prefs = ClientEventPrefs());
// True when every key was written.
bool SaveEventPrefs(const EventPrefs &prefs = ClientEventPrefs());

// The auto-acknowledge delay in seconds (0: off).
int GetAutoAckDelay(const EventPrefs &prefs = ClientEventPrefs());
// The setters a dialog's texts go through: whole minutes in decimal (a number prefix counts,
// anything else is 0); a switch is on exactly when the text is "1".
void SetAutoAckMinutes(const char *text, EventPrefs &prefs = ClientEventPrefs());
void SetEvMinimizeFromText(const char *text, EventPrefs &prefs = ClientEventPrefs());
void SetEvAutoCardGraphicFromText(const char *text, EventPrefs &prefs = ClientEventPrefs());

// The stored name of a double-click action ("AckClear" ...); "NoAction" for any other code.
const char *DoubleClickName(int action);
// The action a stored name stands for; DcNoAction for any other text.
int DoubleClickFromName(const char *name);

} // namespace orvessa
