/*
 * Moves the event preferences between an EventPrefs object and one section of the ini file.
 * LoadEventPrefs() and SaveEventPrefs() use the same keys and must change together: priorities are
 * stored as lists of numbers, the double-click action by name and the acknowledge delay in
 * minutes, while the object holds it in seconds. Values from outside are held to their range or
 * dropped on the way in. ClientEventPrefs() supplies one shared object, but the other functions
 * work on whichever they are given.
 */
#include "common/event_prefs.h"

#include "common/names.h"
#include "platform/ini/ini.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace orvessa {

namespace {

const char *section() { return IniVocabulary[IV_CommanderPrefs]; }

// The most whole minutes whose seconds still fit an int: with 32 bits 35791394, which makes
// 2147483640 seconds.
constexpr long long MaxAutoAckMinutes = std::numeric_limits<int>::max() / 60;

// In the order of the string ids that start at PriorityUrgentString; loading and saving use one
// index for both.
constexpr const char *ColorKeys[4] = {"EvColor Urgent", "EvColor High", "EvColor Medium", "EvColor Low"};

struct NamedAction {
    int action;
    const char *name;
};
// These names are what the ini file stores, so renaming one makes saved settings read as no
// action.
constexpr NamedAction ActionNames[] = {
    {DcAckClear, "AckClear"}, {DcComment, "Comment"},         {DcInstructions, "Instructions"},
    {DcGraphic, "Graphic"},   {DcCardGraphic, "CardGraphic"},
};

// The priority numbers listed in a text such as " 1 2 3" or "1, 2": every number in it.
template <std::size_t N> void readPriorityList(const std::string &text, std::array<bool, N> &flags, int first) {
    flags.fill(false);
    const char *p = text.c_str();
    while (*p) {
        // A minus counts only directly before a digit, so "1-3" is no range: it reads as 1 and
        // then -3, which is dropped.
        const bool number = std::isdigit(static_cast<unsigned char>(*p)) ||
                            (*p == '-' && std::isdigit(static_cast<unsigned char>(p[1])));
        if (!number) {
            ++p;
            continue;
        }
        char *end = nullptr;
        const long n = std::strtol(p, &end, 10);
        // At least one digit was consumed, so the scan moves on with each number.
        p = end;
        // With first 1 and four flags, 4 sets index 3, while 0 and 5 are ignored. A number too big
        // for long comes back as the limit and is ignored too.
        if (n >= first && n < first + static_cast<long>(N))
            flags[static_cast<std::size_t>(n - first)] = true;
    }
}

template <std::size_t N> std::string writePriorityList(const std::array<bool, N> &flags, int first) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i)
        if (flags[i])
            text += " " + std::to_string(first + static_cast<int>(i));
    return text;
}

// Gives -1 for an id outside the four priorities; GetColor() then returns 0 and SetColor() does
// nothing.
int colorIndex(int priorityStringId) {
    const int i = priorityStringId - PriorityUrgentString;
    return i >= 0 && i < 4 ? i : -1;
}

} // namespace

StoredColor EventPrefs::GetColor(int priorityStringId) const {
    const int i = colorIndex(priorityStringId);
    return i < 0 ? 0 : colors_[static_cast<std::size_t>(i)];
}

void EventPrefs::SetColor(int priorityStringId, StoredColor color) {
    if (const int i = colorIndex(priorityStringId); i >= 0)
        colors_[static_cast<std::size_t>(i)] = color;
}

// Beeps exist for priorities 1 to 4, whereas display also knows priority 0.
bool EventPrefs::GetBeep(int priority) const { return priority >= 1 && priority <= 4 && beep_[priority]; }

void EventPrefs::SetBeep(int priority, bool on) {
    if (priority >= 1 && priority <= 4)
        beep_[static_cast<std::size_t>(priority)] = on;
}

bool EventPrefs::GetDisplay(int priority) const { return priority >= 0 && priority <= 4 && display_[priority]; }

void EventPrefs::SetDisplay(int priority, bool on) {
    if (priority >= 0 && priority <= 4)
        display_[static_cast<std::size_t>(priority)] = on;
}

EventPrefs &ClientEventPrefs() {
    static EventPrefs prefs;
    return prefs;
}

const char *DoubleClickName(int action) {
    for (const auto &a : ActionNames)
        if (a.action == action)
            return a.name;
    return "NoAction";
}

int DoubleClickFromName(const char *name) {
    for (const auto &a : ActionNames)
        if (std::strcmp(a.name, name) == 0)
            return a.action;
    return DcNoAction;
}

int GetAutoAckDelay(const EventPrefs &prefs) { return prefs.GetAutoAckSeconds(); }

void SetAutoAckMinutes(const char *text, EventPrefs &prefs) {
    // Reading stops at the first character that is not part of the number: "15 min" gives 15 and
    // so 900 seconds. Null or text without a number gives 0, a negative number is raised to 0, and
    // a huge one is held to the maximum.
    const long long minutes = text ? std::strtoll(text, nullptr, 10) : 0;
    prefs.SetAutoAckSeconds(static_cast<int>(std::clamp(minutes, 0LL, MaxAutoAckMinutes) * 60));
}

// Only the exact text "1" switches this on; "01", " 1" and null switch it off.
void SetEvMinimizeFromText(const char *text, EventPrefs &prefs) { prefs.SetMinimize(text && std::strcmp(text, "1") == 0); }

void SetEvAutoCardGraphicFromText(const char *text, EventPrefs &prefs) {
    prefs.SetAutoCardGraphic(text && std::strcmp(text, "1") == 0);
}

void LoadEventPrefs(EventPrefs &prefs) {
    for (int i = 0; i < 4; ++i)
        prefs.SetColor(PriorityUrgentString + i, static_cast<StoredColor>(ini::profileInt(section(), ColorKeys[i], 0)));

    // This array starts at priority 1, hence the shift by one below; the display array starts at 0
    // and needs none.
    std::array<bool, 4> beep{};
    readPriorityList(ini::profileString(section(), "EvBeep", "1, 2"), beep, 1);
    for (int p = 1; p <= 4; ++p)
        prefs.SetBeep(p, beep[static_cast<std::size_t>(p - 1)]);
    std::array<bool, 5> display{};
    readPriorityList(ini::profileString(section(), "EvDisplay", " 1 2 3 4"), display, 0);
    for (int p = 0; p <= 4; ++p)
        prefs.SetDisplay(p, display[static_cast<std::size_t>(p)]);

    prefs.SetDoubleClick(DoubleClickFromName(ini::profileString(section(), "EvDoubleClick", "NoAction").c_str()));
    prefs.SetMinimize(ini::profileFlag(section(), "EvMinimize", "0"));
    prefs.SetAutoCardGraphic(ini::profileFlag(section(), "EvAutoCardGraphic", "0"));
    // Minutes beyond what the delay in seconds can hold wait as long as it can.
    const long long minutes = ini::profileInt(section(), "EvAutoAck", 0);
    prefs.SetAutoAckSeconds(static_cast<int>(std::clamp(minutes, 0LL, MaxAutoAckMinutes) * 60));
}

bool SaveEventPrefs(const EventPrefs &prefs) {
    bool written = true;
    auto write = [&](const char *key, const std::string &value) {
        // The write stands before the && so that the remaining keys are still written after one
        // has failed.
        written = ini::writeProfileString(section(), key, value) && written;
    };
    for (int i = 0; i < 4; ++i)
        write(ColorKeys[i], std::to_string(prefs.GetColor(PriorityUrgentString + i)));
    std::array<bool, 4> beep{};
    for (int p = 1; p <= 4; ++p)
        beep[static_cast<std::size_t>(p - 1)] = prefs.GetBeep(p);
    std::array<bool, 5> display{};
    for (int p = 0; p <= 4; ++p)
        display[static_cast<std::size_t>(p)] = prefs.GetDisplay(p);
    write("EvBeep", writePriorityList(beep, 1));
    write("EvDisplay", writePriorityList(display, 0));
    // An action without an entry in ActionNames is saved as "NoAction".
    write("EvDoubleClick", std::string(DoubleClickName(prefs.GetDoubleClick())));
    write("EvAutoCardGraphic", prefs.GetAutoCardGraphic() ? "1" : "0");
    write("EvMinimize", prefs.GetMinimize() ? "1" : "0");
    write("EvAutoAck", std::to_string(prefs.GetAutoAckMinutes()));
    return written;
}

} // namespace orvessa
