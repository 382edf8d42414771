#pragma once
// The point-group command dialogs: one command for a whole door, input point or output point
// group of table "ptgptype", now or at a scheduled time. The dialog names the group; the I/O
// server sends the command to each of its members. Unlike the point dialogs they show no state
// and remember nothing; like them, an open one holds the "CommandDialog" lock.
#include "client/commands/action_debounce.h"
#include "client/commands/command_dialog.h"
#include "client/commands/command_schedule_dialog.h"
#include "common/pxtables/pxtables.h"
#include "custlib/command_guard.h"
#include "custlib/pxbox.h"
#include "platform/ui/dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvessa::client {

// Sends one operator command for a point group: the group form of the command text, the group
// name alone as its target. Nothing without a group name or a sender.
void SendOperatorGroupCommand(const CommandLink &link, std::uint16_t code, const std::string &group,
                              std::int64_t time = 0);

// The scheduled form of a group command: the single form's dialog, times and checks, sending
// group commands; reader lock (60) locks at the start and unlocks at the stop, 64 the reverse.
class CommandScheduleGroupDialog : public CommandScheduleDialog {
    Q_OBJECT
public:
    using CommandScheduleDialog::CommandScheduleDialog;

protected:
    void SendAt(std::uint16_t code, timedate::Seconds time) override;
};

class CommandGroupDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr std::uint16_t CanPrimary = CommandDialog::CanPrimary, CanToggle = CommandDialog::CanToggle,
                                   CanReaderLock = CommandDialog::CanReaderLock, CanShunt = CommandDialog::CanShunt;
    static constexpr int SelectionChangedCode = 1, DoubleClickCode = 2;

    CommandGroupDialog(QWidget *parent, int resourceId, std::uint16_t capabilities, CommandLink link);
    ~CommandGroupDialog() override;

    // In slot order.
    virtual bool EnableButtons();
    virtual void FillGroups();
    virtual void OnGroupChange(int code);
    virtual void CmGroupPrimary();
    virtual void CmGroupFirst();
    virtual void CmGroupSecond();
    virtual void CmGroupLock();
    virtual void CmGroupUnlock();
    virtual void CmGroupShunt();
    virtual void CmGroupCancelShunt();
    virtual void CmSchedule();

    const std::string &GroupName() const { return groupName_; }
    const std::string &GroupType() const { return groupType_; }
    std::uint16_t Capabilities() const { return capabilities_; }

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    void timerEvent(QTimerEvent *event) override;

    // Runs the scheduled group dialog for the chosen group, set up by configure.
    void RunSchedule(const std::function<void(CommandScheduleGroupDialog &)> &configure);
    const CommandLink &Link() const { return link_; }

    std::string groupType_;
    ActionPair first_{"&Open", 2}, second_{"Clo&se", 1}, third_{"&Pulse", 7};
    ui::TimerTable timers_{this}; // before the debounce, which kills its timer when it goes
    std::unique_ptr<ActionDebounce> debounce_;

private:
    void Respond();
    bool MayAct() const;
    // Runs an action through the debounce and sends its code; refused (with a beep) when the
    // debounce is not ready.
    void Act(std::uint16_t code);
    void EnableControl(int id, bool on);

    CommandLink link_;
    std::uint16_t capabilities_;
    std::string groupName_;
    pxPointGroupType groups_;
    TpxBox<ui::ListBox> *groupList_ = nullptr;
    CommandDialogHold hold_;
};

class CommandAccessPointGroupDialog : public CommandGroupDialog {
    Q_OBJECT
public:
    CommandAccessPointGroupDialog(QWidget *parent, CommandLink link);
    void CmSchedule() override;
};

class CommandInputPointGroupDialog : public CommandGroupDialog {
    Q_OBJECT
public:
    CommandInputPointGroupDialog(QWidget *parent, CommandLink link);
    void CmSchedule() override;
};

class CommandOutputPointGroupDialog : public CommandGroupDialog {
    Q_OBJECT
public:
    CommandOutputPointGroupDialog(QWidget *parent, CommandLink link);
    void CmSchedule() override;
};

} // namespace orvessa::client
