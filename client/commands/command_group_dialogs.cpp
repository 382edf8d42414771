/*
 * Lets the operator pick a point group from a list and sends one command for it, at once or
 * through the schedule dialog. The selection sets groupName_; a command button goes through Act,
 * which checks the debounce and passes the name to SendOperatorGroupCommand. The debounce opens
 * again when its timer fires or another group is chosen. The derived dialogs set the group type,
 * labels and codes in their constructors, because setupWindow later fills the list and captions
 * the buttons from them.
 */
#include "client/commands/command_group_dialogs.h"

#include "client/commands/command_resources.h"
#include "common/iodispatch.h"
#include "common/strlist.h"
#include "custlib/access_frame.h"

#include <QPushButton>
#include <QTimerEvent>

namespace orvessa::client {

namespace {

// The group name is read as at most this many characters.
constexpr int GroupNameLength = 30;

// Every button the group dialogs decide on at setup, Schedule included.
constexpr int GroupButtons[] = {PrimaryButtonId,    GroupFirstButtonId,  GroupSecondButtonId,
                                ReaderLockButtonId, GroupUnlockButtonId, GroupShuntButtonId,
                                GroupCancelShuntButtonId, ScheduleButtonId};

} // namespace

void SendOperatorGroupCommand(const CommandLink &link, std::uint16_t code, const std::string &group,
                              std::int64_t time) {
    // The return is silent, so a caller cannot tell a dropped command from a sent one.
    if (!link.dispatch || group.empty())
        return;
    // userId is a callback that may be unset; the command then carries an empty user name.
    const std::string user = link.userId ? link.userId() : std::string();
    link.dispatch->SendGroupCommandText(code, group.c_str(), user.c_str(), 1, time, 0);
}

// Replaces only the sending step: codes, times and checks stay those of the base dialog, and
// Target() holds the group name that RunSchedule set.
void CommandScheduleGroupDialog::SendAt(std::uint16_t code, timedate::Seconds time) {
    SendOperatorGroupCommand(Link(), code, Target(), time);
}

// The comma expression registers the layouts before the base constructor receives the resource
// number, so the first dialog made already finds its table.
CommandGroupDialog::CommandGroupDialog(QWidget *parent, int resourceId, std::uint16_t capabilities, CommandLink link)
    : ui::Dialog(parent, (RegisterCommandResources(), resourceId)), link_(std::move(link)),
      capabilities_(capabilities) {
    // The handlers are lambdas that call virtual methods when the event comes, after construction,
    // so a derived CmSchedule is reached although it is wired here.
    Respond();
}

CommandGroupDialog::~CommandGroupDialog() = default;

void CommandGroupDialog::Respond() {
    respond(GroupListId, ui::Notify::SelectionChanged, [this] { OnGroupChange(SelectionChangedCode); });
    respond(GroupListId, ui::Notify::DoubleClicked, [this] { OnGroupChange(DoubleClickCode); });
    respond(PrimaryButtonId, ui::Notify::Clicked, [this] { CmGroupPrimary(); });
    respond(GroupFirstButtonId, ui::Notify::Clicked, [this] { CmGroupFirst(); });
    respond(GroupSecondButtonId, ui::Notify::Clicked, [this] { CmGroupSecond(); });
    respond(ReaderLockButtonId, ui::Notify::Clicked, [this] { CmGroupLock(); });
    respond(GroupUnlockButtonId, ui::Notify::Clicked, [this] { CmGroupUnlock(); });
    respond(GroupShuntButtonId, ui::Notify::Clicked, [this] { CmGroupShunt(); });
    respond(GroupCancelShuntButtonId, ui::Notify::Clicked, [this] { CmGroupCancelShunt(); });
    respond(ScheduleButtonId, ui::Notify::Clicked, [this] { CmSchedule(); });
    respond(DoneButtonId, ui::Notify::Clicked, [this] { closeWindow(ui::IdOk); });
}

void CommandGroupDialog::setupWindow() {
    groupList_ = new TpxBox<ui::ListBox>(this, GroupListId, groups_);
    ui::Dialog::setupWindow();
    debounce_ = std::make_unique<ActionDebounce>(timers_, ActionDebounce::TimerId, ActionDebounce::IntervalMs);
    // FillGroups must come before EnableButtons, which reads the chosen line to set groupName_.
    // Both need groupList_, made above.
    FillGroups();
    EnableButtons();
    SetDialogHelpProperty(this, CommandHelpProperty, CommandHelpContext);
}

// The names of the groups of the dialog's type, sorted by the list; the first one chosen.
void CommandGroupDialog::FillGroups() {
    groupList_->ClearList();
    StringList names;
    groups_.GetFieldValuesWhere(names, pxPointGroupTypeRecord::Index("Name"),
                                {{pxPointGroupTypeRecord::Index("Type"), groupType_}});
    groupList_->Fill(names);
}

// An unset privilegeMask callback counts as no rights. The mask is asked for on each call, so a
// double click is judged by the rights held at that moment.
bool CommandGroupDialog::MayAct() const {
    const std::int32_t mask = link_.privilegeMask ? link_.privilegeMask() : 0;
    return (static_cast<std::uint32_t>(mask) & CommandDialog::PrivActions) != 0;
}

void CommandGroupDialog::EnableControl(int id, bool on) {
    if (QWidget *w = control(id))
        w->setEnabled(on);
}

// Decided once, at setup: choosing another group changes only the target.
bool CommandGroupDialog::EnableButtons() {
    const auto caption = [this](int id, const std::string &text) {
        if (auto *button = control<QPushButton>(id))
            button->setText(QString::fromStdString(text));
    };
    // The primary button takes the third pair, not the first; CmGroupPrimary sends third_.code to
    // match. Change the two together.
    caption(PrimaryButtonId, third_.label);
    caption(GroupFirstButtonId, first_.label);
    caption(GroupSecondButtonId, second_.label);
    groupName_ = groupList_ && groupList_->GetCount() > 0
                     ? groupList_->GetSelString().left(GroupNameLength).toStdString()
                     : std::string();
    // GroupButtons leaves out Done, so the dialog can still be closed when there are no rights or
    // no groups.
    if (!MayAct() || groupName_.empty()) {
        for (int id : GroupButtons)
            EnableControl(id, false);
        return false;
    }
    // One capability bit governs a pair of buttons in three of the four cases. With CanShunt
    // alone, as for input points, just Shunt, Cancel Shunt and Schedule end up enabled.
    EnableControl(PrimaryButtonId, capabilities_ & CanPrimary);
    EnableControl(GroupFirstButtonId, capabilities_ & CanToggle);
    EnableControl(GroupSecondButtonId, capabilities_ & CanToggle);
    EnableControl(ReaderLockButtonId, capabilities_ & CanReaderLock);
    EnableControl(GroupUnlockButtonId, capabilities_ & CanReaderLock);
    EnableControl(GroupShuntButtonId, capabilities_ & CanShunt);
    EnableControl(GroupCancelShuntButtonId, capabilities_ & CanShunt);
    EnableControl(ScheduleButtonId, true);
    return true;
}

// Another group may take an action at once, whatever the debounce says.
void CommandGroupDialog::OnGroupChange(int code) {
    if (code == SelectionChangedCode) {
        groupName_ = groupList_->GetSelString().left(GroupNameLength).toStdString();
        // debounce_ is null before setupWindow makes it and after cleanupWindow drops it; a
        // selection event then changes just the name.
        if (debounce_)
            debounce_->Reset();
    } else if (code == DoubleClickCode && MayAct()) {
        // A double click does not pass through the Schedule button and its enabled state, hence
        // the MayAct test above; an empty name is stopped in RunSchedule.
        CmSchedule();
    }
}

// The command buttons share one debounce: Access followed at once by Secure sends Access alone.
// The lock is set before the send, so a second click during the send is refused too.
void CommandGroupDialog::Act(std::uint16_t code) {
    if (!debounce_ || !debounce_->IsReady())
        return;
    debounce_->Lock();
    SendOperatorGroupCommand(link_, code, groupName_);
}

void CommandGroupDialog::CmGroupPrimary() { Act(third_.code); }
void CommandGroupDialog::CmGroupFirst() { Act(first_.code); }
void CommandGroupDialog::CmGroupSecond() { Act(second_.code); }
void CommandGroupDialog::CmGroupLock() { Act(CodeLock); }
void CommandGroupDialog::CmGroupUnlock() { Act(CodeUnlock); }
// Shunting sends the disarm code and cancelling it the arm code, the same pairing as in the
// scheduled form.
void CommandGroupDialog::CmGroupShunt() { Act(CodeDisarm); }
void CommandGroupDialog::CmGroupCancelShunt() { Act(CodeArm); }

void CommandGroupDialog::CmSchedule() {
    RunSchedule([](CommandScheduleGroupDialog &) {});
}

void CommandGroupDialog::RunSchedule(const std::function<void(CommandScheduleGroupDialog &)> &configure) {
    if (groupName_.empty())
        return;
    CommandScheduleGroupDialog schedule(this, link_);
    // Target and configure come before execute, since the schedule dialog's setupWindow reads its
    // labels and capability bits once.
    schedule.SetTarget(groupName_);
    configure(schedule);
    schedule.execute();
}

void CommandGroupDialog::timerEvent(QTimerEvent *event) {
    // idFor turns Qt's timer number into the dialog's own id; timers that are not the debounce's
    // go on to the base.
    if (timers_.idFor(event->timerId()) == ActionDebounce::TimerId) {
        if (debounce_)
            debounce_->Reset();
        return;
    }
    ui::Dialog::timerEvent(event);
}

// "&Done", Escape and the close box all come here.
void CommandGroupDialog::cleanupWindow() {
    SetDialogHelpProperty(this, CommandHelpProperty, 0);
    // Dropping the debounce ends its timer, and from here on Act sends nothing.
    debounce_.reset();
    hold_.Release();
}

CommandAccessPointGroupDialog::CommandAccessPointGroupDialog(QWidget *parent, CommandLink link)
    : CommandGroupDialog(parent, DoorGroupDialogId, CanPrimary | CanToggle | CanReaderLock | CanShunt,
                         std::move(link)) {
    // Must match the text in the Type field of the group table, as FillGroups selects by it. A
    // click on Access then runs CmGroupFirst and sends code 5.
    groupType_ = "Access";
    first_ = {"&Access", 5};
    second_ = {"Se&cure", 3};
    third_ = {"&Grant Access", 6};
}

// The scheduled dialog keeps its own capability bits (all four).
void CommandAccessPointGroupDialog::CmSchedule() {
    RunSchedule([](CommandScheduleGroupDialog &d) {
        d.SetPairs({"Access", 5}, {"Secure", 3}, {"Grant Access", 6});
    });
}

CommandInputPointGroupDialog::CommandInputPointGroupDialog(QWidget *parent, CommandLink link)
    : CommandGroupDialog(parent, InputGroupDialogId, CanShunt, std::move(link)) {
    // The action pairs keep their defaults, as the buttons that would use them are hidden below.
    groupType_ = "Input";
    for (int id : {GroupFirstButtonId, GroupSecondButtonId, PrimaryButtonId, ReaderLockButtonId, GroupUnlockButtonId})
        showControl(id, false);
}

void CommandInputPointGroupDialog::CmSchedule() {
    // Passes on CanShunt alone, so the schedule dialog enables just its Shunt and Cancel Shunt
    // choices.
    RunSchedule([this](CommandScheduleGroupDialog &d) { d.SetCapabilities(Capabilities()); });
}

// Open (2), close (1) and pulse (7): not the latch codes of the single output dialog.
CommandOutputPointGroupDialog::CommandOutputPointGroupDialog(QWidget *parent, CommandLink link)
    : CommandGroupDialog(parent, OutputGroupDialogId, CanPrimary | CanToggle, std::move(link)) {
    groupType_ = "Output";
    for (int id : {GroupShuntButtonId, GroupCancelShuntButtonId, ReaderLockButtonId, GroupUnlockButtonId})
        showControl(id, false);
}

void CommandOutputPointGroupDialog::CmSchedule() {
    // With CanPrimary and CanToggle the schedule dialog enables its first, second and pulse
    // choices and greys lock and shunt.
    RunSchedule([this](CommandScheduleGroupDialog &d) { d.SetCapabilities(Capabilities()); });
}

} // namespace orvessa::client
