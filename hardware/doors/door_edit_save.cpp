// AccessPointEdit: the checks before a save, the rows the form makes, their write as one unit
// and the work after it (schedule bookkeeping, the card reload offer, the I/O server's commands).
#include "hardware/doors/door_edit.h"

#include "common/objectpath.h"
#include "custlib/filtered_edits.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

// The ids of the messages Validate and OfferCardReload show; CaptionDoor names the string used as
// the title of the boxes whose text is built here.
constexpr int MessageNoName = 601, MessageNameTaken = 602, MessageNumberTaken = 603, MessagePointsDefined = 610,
              MessageReloadCards = 614, MessageBadNumber = 618, CaptionDoor = 600;
constexpr int MessageRename = 416, MessageAreYouSure = 406;
constexpr int CreatePointCode = 69;
constexpr int MaxTime = 99;

// Holds the reload in use and returns it by reference, so SetDoorCardReload replaces it in place.
// The static is built on the first call, whichever function makes it.
DoorCardReload &cardReload() {
    static DoorCardReload reload = [](const pxPointRecord &door, QWidget *parent, int sendNow) {
        CardUpdate update(door, parent, sendNow);
        update.execute();
        ToldWhenDoorCardsRefused(update, parent);
    };
    return reload;
}

// A time as the panel takes it: 0 to 99; an empty text stays empty.
std::string clampedTime(const std::string &text) {
    if (text.empty())
        return text;
    // atol reads the leading digits, so "150" becomes "99", "-5" becomes "0", "07" becomes "7" and
    // a text without a number becomes "0".
    const long value = std::atol(text.c_str());
    return std::to_string(value < 0 ? 0 : value > MaxTime ? MaxTime : value);
}

} // namespace

// The caller keeps the returned function if it wants to put the earlier reload back later.
DoorCardReload SetDoorCardReload(DoorCardReload reload) {
    DoorCardReload previous = cardReload();
    cardReload() = std::move(reload);
    return previous;
}

void AccessPointEdit::RestoreName() { nameEdit_->setText(QString::fromUtf8(reference_.door.Text("Name"))); }

// Returns false in every case, so that a check in Validate can show its message and refuse the
// save in one statement.
bool AccessPointEdit::Refuse(int message) {
    ProgramMessages().MessageBoxFromResource(this, message, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

// Looks for a point of the given type and address on the door's own APM. Network and APM come from
// the rows the editor was opened with, not from the controls.
bool AccessPointEdit::PointAt(const char *type, int address) const {
    using P = pxPointRecord;
    P row;
    return pxPoint().FindWhere(row, {{P::Index("Network"), reference_.point.Text("Network")},
                                     {P::Index("APM"), reference_.point.Text("APM")},
                                     {P::Index("Type"), type},
                                     {P::Index("Address"), std::to_string(address)}});
}

// Counts the APM's points at the address whatever their type, because Validate has to tell one row
// (the door's own) from two.
int AccessPointEdit::PointsAt(int address) const {
    const std::vector<int> addresses = ApmPointAddresses(reference_.point.Text("Network"), reference_.point.Text("APM"));
    return static_cast<int>(std::count(addresses.begin(), addresses.end(), address));
}

// The checks stop at the first failure and write nothing. The name comes first, then the number
// with the points it fixes, then for a new door the hash number.
bool AccessPointEdit::Validate() {
    using P = pxPointRecord;
    const std::string name = Text(NameId);
    if (name.empty())
        return Refuse(MessageNoName);
    // An unchanged name skips the lookup, since an edited door would find its own row and be
    // refused.
    if (mode_ == ModeNew || name != reference_.door.Text("Name")) {
        P row;
        // Another door anywhere, or any point of this APM (the key of "point" would refuse it).
        if (pxPoint().FindWhere(row, {{P::Index("Name"), name}, {P::Index("Type"), "Access"}}) ||
            pxPoint().FindWhere(row, {{P::Index("Name"), name},
                                      {P::Index("Network"), reference_.point.Text("Network")},
                                      {P::Index("APM"), reference_.point.Text("APM")}}))
            return Refuse(MessageNameTaken);
        // A rename needs a yes to both questions, and the second button is the default, so
        // pressing Enter does not rename. Any other answer puts the old name back and stops the
        // save.
        if (mode_ == ModeEdit)
            for (int question : {MessageRename, MessageAreYouSure})
                if (ProgramMessages().MessageBoxFromResource(this, question, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                             ErrorDialog::kQuestionGroup) != ui::AnswerYes) {
                    RestoreName();
                    return false;
                }
    }
    // An empty or non-numeric text gives 0 and is refused just below.
    const int door = std::atoi(Text(NumberId).substr(0, 3).c_str());
    if (door != 1 && door != 2)
        return Refuse(MessageBadNumber);
    // These are the door's strike output and contact input as point addresses: door 1 has strike 1
    // and contact 1, so 301 and 101; door 2 has strike 3 and contact 2, so 303 and 102. A
    // separately defined point there would share the door's hardware.
    if (PointAt("Output", door == 1 ? 301 : 303) || PointAt("Input", door == 1 ? 101 : 102))
        return Refuse(MessagePointsDefined);
    const int reader = door + kFirstReaderAddress - 1;
    // Door 1 means address 20 and door 2 means 21. With the number unchanged, one row at that
    // address is the door's own and is accepted, while a second is a clash. After a change from 1
    // to 2, a single row at 21 is enough to refuse.
    const bool numberChanged = std::atoi(reference_.point.Text("Address")) != reader;
    if ((numberChanged && PointsAt(reader) > 0) || PointsAt(reader) >= 2)
        return Refuse(MessageNumberTaken);
    // Tries the hash search before any row is written, so a full range is told to the operator
    // here. WriteRecord repeats the search with the same seed to get the number it stores.
    if (mode_ == ModeNew && DatabasePoints().NextHashNumber(1, std::atol(Text(ReaderId).c_str())) ==
                                DatabasePoints::kRangeFull) {
        ui::messageBox(this, "Every hash number a door can take is in use: the door cannot be saved.",
                       res::loadString(CaptionDoor), ui::BoxOk | ui::BoxIconExclamation);
        return false;
    }
    return true;
}

// Overwrites just the fields the form shows. The caller passes a copy of the reference rows, so
// the remaining fields, such as an edited door's Hash Number, keep their values.
void AccessPointEdit::ControlsToRows(DoorRows &rows) {
    // The clamped times go back into the edits first, because the Strike Time and Ajar Time fields
    // are read from those edits further down.
    for (int id : {static_cast<int>(StrikeTimeId), static_cast<int>(AjarTimeId)}) {
        auto *edit = control<QLineEdit>(id);
        edit->setText(QString::fromStdString(clampedTime(edit->text().toStdString())));
    }
    const std::string name = Text(NameId).substr(0, 30);
    const int door = std::atoi(Text(NumberId).c_str());
    pxPointRecord &point = rows.point;
    point.SetText("Address", std::to_string(door + kFirstReaderAddress - 1));
    point.SetText("Name", name);
    point.SetText("Network", Text(NetworkId));
    point.SetText("APM", Text(ApmId));
    point.SetText("Time Schedule", Text(OpenScheduleId));
    point.SetText("Shunted", Checked(ShuntedId) ? "Y" : "N");
    // The box says Disabled but the field says Enabled, so the answer is turned round.
    point.SetText("Enabled", Checked(DisabledId) ? "N" : "Y");
    pxAccessPointRecord &row = rows.door;
    row.SetText("Name", name);
    row.SetText("Network", Text(NetworkId));
    row.SetText("APM", Text(ApmId));
    // The form shows bare numbers and the table keeps point addresses: strike 3 is stored as 303,
    // contact 2 as 102 and exit 7 as 107.
    row.SetText("Strike Point", std::to_string(std::atoi(Text(StrikeId).c_str()) + kOutputBase));
    row.SetText("Switch Point", std::to_string(std::atoi(Text(ContactId).c_str()) + kInputBase));
    row.SetText("Egress Point", std::to_string(std::atoi(Text(ExitId).c_str()) + kInputBase));
    row.SetText("Strike Time", Text(StrikeTimeId));
    row.SetText("Ajar Time", Text(AjarTimeId));
    for (int i = 0; i < 7; ++i) {
        pxSetText(row, ResponseFieldIndexes[i], Text(ResponseIds[i]));
        const std::string script = Text(ScriptIds[i]);
        pxSetText(row, ScriptFieldIndexes[i], script == "<none>" ? "" : script);
    }
    row.SetText("Graphic", Text(GraphicId));
    row.SetText("Contact Schedule", Text(ShuntScheduleId));
    row.SetText("Denied Access", Checked(DeniedAccessId) ? "Y" : "N");
    row.SetText("Locked", Checked(LockedId) ? "Y" : "N");
    row.SetText("RedGreen LED", Checked(RedGreenId) ? "Y" : "N");
    const std::string strike = Text(StrikeTypeId);
    // Stores the first letter: "Memory" gives M, "Non-Memory" N and "Fixed" F. A text under three
    // characters, as with nothing selected, falls back to M.
    row.SetText("Memory Strike", strike.size() < 3 ? "M" : strike.substr(0, 1));
    // One bit for each card box in the order of CardBoxIds: valid access 1, invalid access 2,
    // duress 4. Valid access and duress together give 5.
    int badge = 0;
    for (int bit = 0; bit < 3; ++bit)
        badge += Checked(CardBoxIds[bit]) ? 1 << bit : 0;
    row.SetText("Show Badge", std::to_string(badge));
    // QueueCommands reads this mark from the same rows to decide whether to send the point's
    // modified command.
    if (PointChangeKind() == 2)
        point.SetText("Modified", "Y");
}

// Returns 0 as soon as the save is refused, so the schedule warnings, the reload offer and the
// queued commands follow only rows that are in the tables.
int AccessPointEdit::WriteRecord(int mode) {
    DoorRows now = reference_;
    ControlsToRows(now);
    if (mode == ModeNew) {
        // The reader number is the seed. A result of 0 or below is not a usable number and is
        // stored as an empty text.
        const long hash = DatabasePoints().NextHashNumber(1, std::atol(Text(ReaderId).c_str()));
        now.point.SetText("Hash Number", hash > 0 ? std::to_string(hash) : "");
    }
    std::string failed;
    std::vector<UnzonedSchedule> unzoned;
    // Passes the rows as opened together with the new ones; reference_ itself is not changed by
    // the form.
    if (!SaveDoorRows(mode, reference_, now, failed, &unzoned)) {
        std::fprintf(stderr, "orvessa: the door \"%s\" was not saved: table \"%s\" refused; nothing was written\n",
                     now.point.Text("Name"), failed.c_str());
        return 0;
    }
    for (const UnzonedSchedule &schedule : unzoned)
        ReportScheduleWithoutZone(now, schedule);
    OfferCardReload(now);
    QueueCommands(now);
    return 1;
}

// The rows are written by now: the operator must learn that the panel gets no zone for it.
void AccessPointEdit::ReportScheduleWithoutZone(const DoorRows &now, const UnzonedSchedule &schedule) {
    const std::string text = std::string("The ") + (schedule.contact ? "door position shunt" : "open") +
                             " schedule \"" + schedule.name + "\" of the door \"" + now.point.Text("Name") +
                             "\" is saved without a zone: no zone is free on this APM. The panel does not keep it "
                             "until the door is saved with a zone for it.";
    std::fprintf(stderr, "orvessa: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(CaptionDoor), ui::BoxOk | ui::BoxIconExclamation);
}

// A new door gets no offer. The reload runs with the rows just saved, so it sees the new name and
// address.
void AccessPointEdit::OfferCardReload(const DoorRows &now) {
    if (mode_ != ModeEdit)
        return;
    if (ProgramMessages().MessageBoxFromResource(this, MessageReloadCards, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kObjectGroup) != ui::AnswerYes)
        return;
    TDispatchQueue *queue = ProgramDispatchQueue();
    // Without a dispatch queue the reload is told to send now.
    cardReload()(now.point, this, queue ? queue->IsWhenNow() : 1);
}

// Without a queue, or while sending is not allowed, nothing is queued and the saved rows stay as
// they are.
void AccessPointEdit::QueueCommands(const DoorRows &now) {
    TDispatchQueue *queue = ProgramDispatchQueue();
    if (!queue || !queue->SendAllowed())
        return;
    const std::string apm = JoinAtFields(now.point.Text("Network"), now.point.Text("APM"));
    // The create command is addressed to the APM, while the modified command below names the point
    // itself under its saved name.
    if (mode_ == ModeNew)
        queue->Add(apm.c_str(), kApmKind, CreatePointCode);
    // An edit has "Y" here from ControlsToRows; a new door has whatever the reference row held.
    if (std::strcmp(now.point.Text("Modified"), "Y") == 0)
        queue->Add(JoinAtFields(now.point.Text("Network"), now.point.Text("APM"), now.point.Text("Name")).c_str(),
                   kPointKind, kModifiedCode);
}

} // namespace orvessa
