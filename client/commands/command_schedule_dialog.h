#pragma once
// CommandScheduleDialog: a command for one door or point carried out later. The operator picks
// an action, a start time and date and, for two-state actions, an optional stop; the dialog
// sends the command with the start time and the opposite command with the stop time, and the
// I/O server keeps them in its queue until they are due.
#include "client/commands/command_dialog.h"
#include "common/timedate.h"
#include "platform/ui/dialog.h"

#include <cstdint>
#include <string>

class QButtonGroup;

namespace orvessa {
class TimeEdit;
class TDateEdit;
} // namespace orvessa

namespace orvessa::client {

class CommandScheduleDialog : public ui::Dialog {
    Q_OBJECT
public:
    // Start or stop this far before now is still taken.
    static constexpr timedate::Seconds LatestPastSeconds = 120;
    static constexpr const char *BoxCaption = "Time";

    CommandScheduleDialog(QWidget *parent, CommandLink link);

    void SetTarget(const std::string &target) { target_ = target; }
    void SetCapabilities(std::uint16_t bits) { capabilities_ = bits; }
    void SetPairs(ActionPair first, ActionPair second, ActionPair third);

    // Minutes since midnight of "hh:mm" (or "h:mm"), or -1.
    static int ParseTime(const std::string &text);

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    void cmOk() override { CmOk(); }
    // Sends one of the chosen action's commands for the target, due at time.
    virtual void SendAt(std::uint16_t code, timedate::Seconds time);
    const CommandLink &Link() const { return link_; }
    const std::string &Target() const { return target_; }

private:
    void CmOk();
    void OnActionChosen(bool stopFields);
    // Reads and checks the four edits into start_ and stop_; false after the box that says why.
    bool ReadTimes(bool &stopPresent);
    bool Refuse(const char *text);
    void SendChosen(bool stopPresent);
    std::string EditText(int id) const;

    CommandLink link_;
    timedate start_, stop_;
    std::uint16_t capabilities_ = 15;
    ActionPair first_{"Open", 2}, second_{"Close", 1}, third_{"Pulse", 7};
    std::string target_;
    TimeEdit *startTime_ = nullptr;
    TDateEdit *startDate_ = nullptr;
    TimeEdit *stopTime_ = nullptr;
    TDateEdit *stopDate_ = nullptr;
    QButtonGroup *actions_ = nullptr;
};

} // namespace orvessa::client
