#pragma once
// The commander's Preferences: the common dialog with the commander's pages (no client name,
// no displayed priorities, the clock change without a tab) and its own OK, which also makes
// each COM port's default loop for the I/O server and schedules the clock change.
#include "custlib/prefs/common_prefs_dialog.h"

#include <QString>

namespace orvessa::commander {

class CommanderPrefsDialog : public CommonPrefsDialog {
    Q_OBJECT
public:
    static constexpr const char *LoopsCaption = "Main Preferences";
    static constexpr const char *SharedPortWarning =
        "NOTE: Default Loops Cannot Share The Same COM Port\nOnly First Selected Loop Will Be Default.";
    static constexpr const char *TimeChangeCaption = "Time Change Error";

    explicit CommanderPrefsDialog(QWidget *parent);

    void BuildTabs() override;
    // False keeps the dialog open, with nothing of the later steps written.
    bool SaveSettings() override;

protected:
    void setupWindow() override;

private:
    // The clock change as its controls stand.
    struct ClockChange {
        QString date, time;
        int adjust = 0; // 1 ahead, -1 back, 0 none
        bool operator==(const ClockChange &) const = default;
    };
    ClockChange ShownClockChange() const;
    // False when the user's entry stops the save; written turns false when the file refused a
    // key.
    bool SaveDefaultLoops(bool &written);
    bool SaveDialupRetry();
    bool SaveClockChange(bool &written);

    ClockChange loaded_;
};

} // namespace orvessa::commander
