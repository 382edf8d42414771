#include "card/schedules/holiday_edit.h"

#include "card/schedules/holiday_resources.h"
#include "card/schedules/holiday_rows.h"
#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <string>

namespace orvessa {

namespace {

constexpr int MessageNoName = 841, MessageNameTaken = 842, MessageBadTimes = 850, MessageBadDates = 851;

} // namespace

HolidayEditDialog::HolidayEditDialog(QWidget *parent, int mode, pxHoliday &table, HolidayTransfer &buffer,
                                     const pxHolidayRecord &loaded, int list)
    : EditDialog(parent, (RegisterHolidayResources(), kHolidayEditDialog), mode, &table, nullptr), table_(table),
      buffer_(buffer), loaded_(loaded), list_(list) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    transferBuffer().bind(NameId, buffer_.name);
    transferBuffer().bind(StartTimeId, buffer_.startTime);
    transferBuffer().bind(StartDateId, buffer_.startDate);
    transferBuffer().bind(StopTimeId, buffer_.stopTime);
    transferBuffer().bind(StopDateId, buffer_.stopDate);
    transferBuffer().bind(VariableId, buffer_.variable);
    transferBuffer().bind(FixedId, buffer_.fixed);
}

HolidayEditDialog::~HolidayEditDialog() { SetHelpContext(this, 0); }

int HolidayEditDialog::CreateControls() {
    name_ = new TNameEdit(this, NameId, NameSize);
    startTime_ = new TimeEdit(this, StartTimeId, TimeSize);
    startDate_ = new TDateEdit(this, StartDateId, DateSize);
    stopTime_ = new TimeEdit(this, StopTimeId, TimeSize);
    stopDate_ = new TDateEdit(this, StopDateId, DateSize);
    showControl(FixedId, false);
    showControl(VariableId, false);
    return 0;
}

void HolidayEditDialog::SetupWindow() {
    EditDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

std::string HolidayEditDialog::Text(int id) const {
    const auto *edit = control<QLineEdit>(id);
    return edit ? edit->text().toStdString() : std::string();
}

bool HolidayEditDialog::Refuse(int messageId) {
    ProgramMessages().MessageBoxFromResource(this, messageId, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

// The time and date edits focus and select their faulty part themselves, and write a padded
// hour, month or day back ("8:05" becomes "08:05").
bool HolidayEditDialog::Validate() {
    const std::string name = Text(NameId);
    if (name.empty())
        return Refuse(MessageNoName);
    if (mode_ == ModeNew || (mode_ == ModeEdit && name != loaded_.Text("Name"))) {
        pxHolidayRecord taken;
        taken.SetText("Name", name);
        if (table_.Find(taken))
            return Refuse(MessageNameTaken);
    }
    if (startTime_->GetMinutes() < 0 || stopTime_->GetMinutes() < 0)
        return Refuse(MessageBadTimes);
    if (!startDate_->IsValid() || !stopDate_->IsValid())
        return Refuse(MessageBadDates);
    return true;
}

void HolidayEditDialog::ControlsToRow(pxHolidayRecord &row) const {
    row.SetText("Name", Text(NameId));
    row.SetText("Start Time", Text(StartTimeId));
    row.SetText("Start Date", Text(StartDateId));
    row.SetText("Stop Time", Text(StopTimeId));
    row.SetText("Stop Date", Text(StopDateId));
    const int other = list_ == 1 ? 2 : 1;
    pxSetText(row, HolidayListField(list_), "Y");
    if (mode_ == ModeNew)
        pxSetText(row, HolidayListField(other), "N");
    const auto *variable = control<QAbstractButton>(VariableId);
    row.SetText("Type", variable && variable->isChecked() ? "Variable" : "Fixed");
}

// A new row is inserted. Under its own name an edited row is written only while it is as
// loaded, so another station's change meanwhile (a mirror into the other list, say) is not
// undone; a rename replaces the loaded row in one step, and only while it is as loaded, so a
// failed insert leaves it in place and another station's change is not lost.
int HolidayEditDialog::WriteRecord(int mode) {
    pxHolidayRecord newRow = loaded_;
    ControlsToRow(newRow);
    if (mode == ModeNew)
        return table_.Insert(newRow) ? 1 : 0;
    if (std::string(newRow.Text("Name")) == loaded_.Text("Name"))
        return table_.Update(newRow) ? 1 : 0;
    pxHolidayRecord oldRow = loaded_;
    return table_.ReplaceAsRead(oldRow, newRow) ? 1 : 0;
}

} // namespace orvessa
