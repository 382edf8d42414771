/*
 * Asks for one action, a start and an optional stop, and sends them as one or two commands that
 * carry their times. The caller sets target, labels and capabilities before the dialog runs;
 * setupWindow turns them into captions and enabled choices. CmOk reads the edits into start_ and
 * stop_, and any refusal leaves the dialog open. Only when all checks pass does SendChosen pick
 * the codes and hand them to SendAt, which the group form overrides.
 */
#include "client/commands/command_schedule_dialog.h"

#include "client/commands/command_resources.h"
#include "custlib/access_frame.h"
#include "custlib/filtered_edits.h"
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

namespace orvessa::client {

namespace {

constexpr int TimeBuffer = 6, DateBuffer = 11;
// The edits are read as at most this many characters.
constexpr int LongestTimeText = 8;

// Compares with the ASCII digits directly, so neither the locale nor a negative char matters.
bool digit(char c) { return c >= '0' && c <= '9'; }

// What each action sends at the start and, with a stop, at the stop (0: nothing).
struct ScheduledCodes {
    // 0 marks an action without a stop command, so it cannot serve as a real stop code.
    std::uint16_t atStart = 0, atStop = 0;
};

} // namespace

// stop_ begins as a copy of start_, which therefore has to be declared before it in the class.
CommandScheduleDialog::CommandScheduleDialog(QWidget *parent, CommandLink link)
    : ui::Dialog(parent, (RegisterCommandResources(), ScheduleCommandDialogId)), link_(std::move(link)), stop_(start_) {
    startTime_ = new TimeEdit(this, StartTimeEditId, TimeBuffer);
    startDate_ = new TDateEdit(this, StartDateEditId, DateBuffer);
    stopTime_ = new TimeEdit(this, StopTimeEditId, TimeBuffer);
    stopDate_ = new TDateEdit(this, StopDateEditId, DateBuffer);
    // The actions sit on several rows: one group keeps them to one choice.
    actions_ = new QButtonGroup(this);
    for (int id : {FirstActionId, SecondActionId, PulseActionId, LockActionId, UnlockActionId, ShuntActionId,
                   CancelShuntActionId}) {
        // The control id is also the button's id in the group, so checkedId() in SendChosen names
        // the action directly.
        actions_->addButton(control<QAbstractButton>(id), id);
        respond(id, ui::Notify::Clicked, [this, id] { OnActionChosen(id != PulseActionId); });
    }
}

// Has an effect on the captions only before setupWindow, which reads the labels once.
void CommandScheduleDialog::SetPairs(ActionPair first, ActionPair second, ActionPair third) {
    first_ = std::move(first);
    second_ = std::move(second);
    third_ = std::move(third);
}

// Gives minutes since midnight, or -1 for anything that is not a time of day. "7:05" becomes
// "07:05" and gives 425; "7:5" and "24:00" give -1. Midnight is 0, so callers must test for less
// than 0.
int CommandScheduleDialog::ParseTime(const std::string &given) {
    std::string text = given;
    if (text.size() == 4 && digit(text[0]) && text[1] == ':' && digit(text[2]) && digit(text[3]))
        text = "0" + text;
    // Only "hh:mm": the time is then parsed as text, which takes nothing else.
    if (text.size() != 5 || text[2] != ':' || !digit(text[0]) || !digit(text[1]) || !digit(text[3]) || !digit(text[4]))
        return -1;
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    return hours <= 23 && minutes <= 59 ? hours * 60 + minutes : -1;
}

void CommandScheduleDialog::setupWindow() {
    ui::Dialog::setupWindow();
    const auto caption = [this](int id, const std::string &text) {
        control<QAbstractButton>(id)->setText(QString::fromStdString(text));
    };
    caption(FirstActionId, first_.label);
    caption(SecondActionId, second_.label);
    caption(PulseActionId, third_.label);
    caption(ShuntActionId, "Shunt");
    caption(CancelShuntActionId, "Cancel Shunt");
    const auto enable = [this](std::initializer_list<int> ids, std::uint16_t bit) {
        for (int id : ids)
            control(id)->setEnabled((capabilities_ & bit) != 0);
    };
    enable({FirstActionId, SecondActionId}, CommandDialog::CanToggle);
    enable({PulseActionId}, CommandDialog::CanPrimary);
    enable({ShuntActionId, CancelShuntActionId}, CommandDialog::CanShunt);
    enable({LockActionId, UnlockActionId}, CommandDialog::CanReaderLock);
    // Nothing is chosen yet: OK would send nothing.
    control(ui::IdOk)->setEnabled(false);
    char buffer[16];
    // The same buffer serves both texts, so each is put into its edit before the next is
    // formatted.
    startTime_->setText(start_.FormatTime(buffer));
    startDate_->setText(start_.FormatDate(buffer));
    // An empty stop time means that no stop command is sent.
    stopTime_->clear();
    stopDate_->clear();
    SetDialogHelpProperty(this, CommandHelpProperty, CommandHelpContext);
}

void CommandScheduleDialog::cleanupWindow() { SetDialogHelpProperty(this, CommandHelpProperty, 0); }

// Pulse passes false, as it has no stop command. Text already typed in the stop fields stays
// there, but SendChosen sends nothing for it.
void CommandScheduleDialog::OnActionChosen(bool stopFields) {
    for (int id : {StopGroupId, StopTimeLabelId, StopDateLabelId, StopTimeEditId, StopDateEditId})
        if (QWidget *w = control(id))
            w->setEnabled(stopFields);
    control(ui::IdOk)->setEnabled(true);
}

std::string CommandScheduleDialog::EditText(int id) const {
    const auto *edit = control<QLineEdit>(id);
    return edit ? edit->text().left(LongestTimeText).toStdString() : std::string();
}

// Returns false so that a check can show its message and fail in one statement.
bool CommandScheduleDialog::Refuse(const char *text) {
    ui::messageBox(this, text, BoxCaption, ui::BoxOk | ui::BoxIconInformation);
    return false;
}

bool CommandScheduleDialog::ReadTimes(bool &stopPresent) {
    if (ParseTime(EditText(StartTimeEditId)) < 0)
        return Refuse("Invalid Start Time.");
    if (!startDate_->IsValid())
        return Refuse("Invalid Start Date.");
    // The result is not tested here because ParseTime has already accepted the text. A later
    // refusal leaves start_ changed; the next OK writes it again.
    start_.Parse(EditText(StartTimeEditId).c_str());
    // A date the edit takes may still name no day ("02/29" in another year): left unparsed, the
    // command would go on the day the dialog opened.
    const std::string startDate = EditText(StartDateEditId);
    if (!startDate.empty() && !start_.Parse(startDate.c_str()))
        return Refuse("Invalid Start Date.");
    const std::string stopTime = EditText(StopTimeEditId);
    // The stop time alone decides whether there is a stop; a stop date without a time is still
    // checked but sends nothing.
    stopPresent = !stopTime.empty();
    if (stopPresent) {
        if (ParseTime(stopTime) < 0)
            return Refuse("Invalid Stop Time.");
        stop_.Parse(stopTime.c_str());
    }
    // Without a stop date stop_ keeps the date it has, at first that of the dialog's opening. If
    // the start was moved to a later day, the stop then lies before it and CmOk refuses.
    if (EditText(StopDateEditId).empty())
        return true;
    if (!stopDate_->IsValid() || !stop_.Parse(EditText(StopDateEditId).c_str()))
        return Refuse("Invalid Stop Date.");
    return true;
}

void CommandScheduleDialog::CmOk() {
    const timedate::Seconds now = timedate().GetSeconds();
    bool stopPresent = false;
    if (!ReadTimes(stopPresent))
        return;
    const timedate::Seconds start = start_.GetSeconds(), stop = stop_.GetSeconds();
    // 0 is refused because it is no usable time here; in the group form it is also the default
    // time of a command sent at once.
    if (start == 0 || (stopPresent && stop == 0)) {
        Refuse("Invalid Start or Stop Time.");
        return;
    }
    // The time fields hold whole minutes, so a start proposed as now may already lie a little in
    // the past; LatestPastSeconds allows for that. A stop equal to the start passes.
    if (start < now - LatestPastSeconds || (stopPresent && (stop < now - LatestPastSeconds || stop < start))) {
        Refuse("Start or Stop Time before now, or Stop Time before Start Time.");
        return;
    }
    SendChosen(stopPresent);
    SetDialogHelpProperty(this, CommandHelpProperty, 0);
    closeWindow(ui::IdOk);
}

// Lock and unlock go as the group form sends them: the reader locked (or unlocked) from the
// start until the stop.
void CommandScheduleDialog::SendChosen(bool stopPresent) {
    // The stop code undoes the start code. With the door group's pairs, Secure from 08:00 to 17:00
    // sends 3 for 08:00 and 5 for 17:00. With nothing chosen checkedId() is -1 and nothing is
    // sent.
    ScheduledCodes codes;
    switch (actions_->checkedId()) {
    case PulseActionId: codes = {third_.code, 0}; break;
    case FirstActionId: codes = {first_.code, second_.code}; break;
    case SecondActionId: codes = {second_.code, first_.code}; break;
    case ShuntActionId: codes = {CodeDisarm, CodeArm}; break;
    case CancelShuntActionId: codes = {CodeArm, CodeDisarm}; break;
    case LockActionId: codes = {CodeLock, CodeUnlock}; break;
    case UnlockActionId: codes = {CodeUnlock, CodeLock}; break;
    default: return;
    }
    // Both commands go out now, each with its own time; nothing in this dialog waits for the stop.
    SendAt(codes.atStart, start_.GetSeconds());
    if (stopPresent && codes.atStop != 0)
        SendAt(codes.atStop, stop_.GetSeconds());
}

// The single-point form of the send; target_ is whatever path the caller gave to SetTarget.
void CommandScheduleDialog::SendAt(std::uint16_t code, timedate::Seconds time) {
    SendOperatorCommand(link_, code, target_, time);
}

} // namespace orvessa::client
