/*
 * Builds and runs the editor of one time interval: a normal start and stop, seven weekdays, and a
 * start and stop for each of two holiday lists. The dialog is laid out at full width and opened
 * narrow; the holiday button enables the remaining edits and widens it. On OK the times are
 * checked first, then the values become a row whose name is derived from them, and that row is
 * inserted or replaces the old one. The final name goes back to the caller through the transfer
 * buffer. The time edits are kept in a fixed order of start and stop pairs, on which the binding,
 * the checks and the focus moves depend.
 */
#include "card/schedules/interval_edit.h"

#include "card/schedules/holiday_rows.h"
#include "card/schedules/schedule_resources.h"
#include "card/schedules/schedule_rows.h"
#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace orvessa {

namespace {

using ui::ControlKind;

constexpr int MessageExists = 802, MessageStopBeforeStart = 810, MessageBadStart = 811, MessageBadStop = 812;
constexpr int MessageNoHolidays = 849;
// Start and stop alternate: normal hours at 0 and 1, holiday list 1 at 2 and 3, list 2 at 4 and 5.
// times_ has the same order, and CheckTimes and the focus code index it by these positions.
constexpr int TimeIds[6] = {TimeIntervalEdit::StartId,   TimeIntervalEdit::StopId,   TimeIntervalEdit::H1StartId,
                            TimeIntervalEdit::H1StopId, TimeIntervalEdit::H2StartId, TimeIntervalEdit::H2StopId};
constexpr const char *kDayCaptions[7] = {"&Monday", "&Tuesday", "&Wednesday", "T&hursday",
                                         "&Friday", "&Saturday", "S&unday"};
constexpr int HolidayListWidth = 170, HolidayListHeight = 70;

} // namespace

// The comma expression registers the resources before the base constructor receives the dialog id;
// in the body it would be too late. Both tables and the buffer are held by reference and must
// outlive the dialog.
TimeIntervalEdit::TimeIntervalEdit(QWidget *parent, int mode, pxTimeInterval &intervals, pxHoliday &holidays,
                                   IntervalTransfer &buffer)
    : EditDialog(parent, (RegisterScheduleResources(), kIntervalEditDialog), mode, &intervals, nullptr),
      intervals_(intervals), holidays_(holidays), buffer_(buffer) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleId);
    SetCaptionTitle(title);
    // Makes the controls that the bindings and responses below address by id.
    LayOut();
    // Must keep the order of TimeIds, or a time would be bound to another edit's string.
    std::string *times[6] = {&buffer_.start,   &buffer_.stop,   &buffer_.h1Start,
                             &buffer_.h1Stop, &buffer_.h2Start, &buffer_.h2Stop};
    for (int i = 0; i < 6; ++i)
        transferBuffer().bind(TimeIds[i], *times[i]);
    // The day boxes have consecutive ids from MondayId, 300 to 306, so day 0 is Monday and day 6
    // is Sunday.
    for (int day = 0; day < 7; ++day)
        transferBuffer().bind(MondayId + day, buffer_.days[day]);
    respond(HolidayHoursId, ui::Notify::Clicked, [this] { CmHolidayHours(); });
    respond(Holiday1ListId, ui::Notify::FocusGained, [this] { HolidayListFocused(1); });
    respond(Holiday2ListId, ui::Notify::FocusGained, [this] { HolidayListFocused(2); });
}

TimeIntervalEdit::~TimeIntervalEdit() { SetHelpContext(this, 0); }

namespace {

// A group box of a start and a stop edit, with the holiday list under them when there is one.
// The frame is decoration: nothing addresses it.
QGroupBox *timeGroup(ui::Dialog &d, const char *title, int startId, int stopId, int listId) {
    auto *group = new QGroupBox(QString::fromUtf8(title));
    auto *grid = new QGridLayout(group);
    grid->addWidget(d.addControl({ui::IdNone, ControlKind::Label, "Start Time :"}), 0, 0);
    grid->addWidget(d.addControl({startId, ControlKind::Edit, "", ui::StyleNone, 5}), 0, 1);
    grid->addWidget(d.addControl({ui::IdNone, ControlKind::Label, "Stop Time :"}), 1, 0);
    grid->addWidget(d.addControl({stopId, ControlKind::Edit, "", ui::StyleNone, 5}), 1, 1);
    // An id of 0 means no list, as for the normal hours.
    if (listId)
        grid->addWidget(d.addControl({listId, ControlKind::ListBox, "", ui::StyleSorted, 0, HolidayListWidth,
                                      HolidayListHeight}),
                        2, 0, 1, 2);
    return group;
}

} // namespace

// Normal hours, days, the holiday button and OK/Cancel at the left, up to the compact marker;
// the holiday panes beyond it, up to the wide marker. The content keeps its size: narrowing
// the dialog hides the holiday panes instead of squeezing them.
void TimeIntervalEdit::LayOut() {
    content_ = new QWidget(this);
    auto *row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(timeGroup(*this, "Normal Hou&rs", StartId, StopId, 0));
    for (int day = 0; day < 7; ++day)
        left->addWidget(addControl({MondayId + day, ControlKind::CheckBox, kDayCaptions[day]}));
    left->addWidget(addControl({HolidayHoursId, ControlKind::PushButton, "Ho&liday Hours >>"}));
    left->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addControl({ui::IdOk, ControlKind::DefaultButton, "&OK"}));
    buttons->addWidget(addControl({ui::IdCancel, ControlKind::PushButton, "&Cancel"}));
    left->addLayout(buttons);
    row->addLayout(left);
    row->addWidget(addControl({CompactMarkerId, ControlKind::Placeholder, "Rect1", ui::StyleNone, 0, 1, 1}));
    auto *right = new QVBoxLayout;
    right->addWidget(timeGroup(*this, "Holiday &1 Hours ", H1StartId, H1StopId, Holiday1ListId));
    right->addWidget(timeGroup(*this, "Holiday &2 Hours :", H2StartId, H2StopId, Holiday2ListId));
    row->addLayout(right);
    row->addWidget(addControl({WideMarkerId, ControlKind::Placeholder, "Rect2", ui::StyleNone, 0, 1, 1}));
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, content_);
    // A layout normally keeps a window from getting smaller than its contents; that limit has to
    // go, or the compact width could not be reached.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

int TimeIntervalEdit::CreateControls() {
    for (int i = 0; i < 6; ++i)
        times_[i] = new TimeEdit(this, TimeIds[i], TimeSize);
    list1_ = new TpxBox<ui::ListBox, StringList>(this, Holiday1ListId, holidays_);
    list2_ = new TpxBox<ui::ListBox, StringList>(this, Holiday2ListId, holidays_);
    return 0;
}

// The order matters: the content is fixed and laid out first, because SizeToMarker reads where the
// marker stands. The dialog opens at its owner's top-left corner, or at the screen origin without
// an owner.
void TimeIntervalEdit::EvInitDialog() {
    EditDialog::EvInitDialog();
    // The content keeps the size of its controls as made; the markers' places come from it.
    content_->setFixedSize(content_->sizeHint());
    content_->layout()->setGeometry(QRect(QPoint(0, 0), content_->size()));
    layout()->activate();
    resize(sizeHint());
    const QWidget *owner = parentWidget();
    const QPoint corner = owner ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    SizeToMarker(QRect(corner, size()), CompactMarkerId);
    SetHelpContext(this, HelpContext);
}

// Each list shows the holidays flagged "Y" for it, so a mirrored holiday appears in both. Nothing
// is selected.
void TimeIntervalEdit::LoadControls() {
    list1_->ClearList();
    list1_->FillWhere(HolidayListField(1), "Y");
    list1_->SetSelIndex(-1);
    list2_->ClearList();
    list2_->FillWhere(HolidayListField(2), "Y");
    list2_->SetSelIndex(-1);
}

// The holiday hours stay off until "Ho&liday Hours >>"; the base's view mode is not used.
int TimeIntervalEdit::ApplyViewMode() {
    for (int id : {H1StartId, H1StopId, H2StartId, H2StopId})
        control(id)->setEnabled(false);
    return 0;
}

void TimeIntervalEdit::SetDefaults() {
    for (TimeEdit *edit : times_)
        edit->setText(QStringLiteral("00:00"));
}

QRect TimeIntervalEdit::ScreenArea() const {
    const QScreen *where = screen();
    // Stands in when Qt knows no screen for the dialog.
    return where ? where->geometry() : QRect(0, 0, 640, 480);
}

void TimeIntervalEdit::SizeToMarker(QRect rect, int marker) {
    const QWidget *edge = control(marker);
    // Only the rectangle's corner is used; its size is replaced here. A marker at x = 200 gives a
    // width of 201, which puts the dialog's right edge on the marker.
    rect.setWidth(edge->mapTo(this, QPoint(0, 0)).x() + 1);
    rect.setHeight(height() + 1);
    const QRect desktop = ScreenArea();
    // On a screen 1024 wide, a dialog 201 wide at x = 900 ends at 1100, which is 77 past the last
    // column, 1023, so it moves to 823. The lower limit of 0 keeps the left edge visible when the
    // dialog is wider than the screen.
    if (rect.right() > desktop.right())
        rect.moveLeft(std::max(rect.left() - (rect.right() - desktop.right()), 0));
    if (rect.bottom() > desktop.bottom())
        rect.moveTop(std::max(rect.top() - (rect.bottom() - desktop.bottom()), 0));
    setGeometry(rect);
}

// Runs once per dialog: the button turns itself off and nothing here turns it on again.
void TimeIntervalEdit::CmHolidayHours() {
    control(HolidayHoursId)->setEnabled(false);
    for (int id : {H1StartId, H1StopId, H2StartId, H2StopId})
        control(id)->setEnabled(true);
    char text[64];
    // An empty list gets a line of text saying so. It is a display entry, not a holiday, and is
    // never written.
    for (auto *list : {list1_, list2_})
        if (list->GetCount() == 0)
            list->AddString(QString::fromUtf8(ProgramMessages().GetResString(text, sizeof text, MessageNoHolidays)));
    times_[2]->setFocus();
    times_[2]->selectAll();
    // Starts from the present geometry, so a dialog the operator has moved widens where it stands,
    // shifting only if it would leave the screen.
    SizeToMarker(geometry(), WideMarkerId);
}

// The lists only show which holidays the hours are for.
void TimeIntervalEdit::HolidayListFocused(int list) {
    // Clears the selection and passes the focus on to the start edit of the same list: position 2
    // for list 1, position 4 for list 2.
    HolidayList(list)->SetSelIndex(-1);
    TimeEdit *start = times_[list == 1 ? 2 : 4];
    start->setFocus();
    start->selectAll();
}

bool TimeIntervalEdit::Refuse(int messageId) {
    ProgramMessages().MessageBoxFromResource(this, messageId, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

// A one-digit hour is padded in the edit; a bad part is selected by the edit itself.
bool TimeIntervalEdit::CheckPair(TimeEdit *start, TimeEdit *stop) {
    const int from = start->GetMinutes();
    if (from < 0)
        return Refuse(MessageBadStart);
    const int to = stop->GetMinutes();
    if (to < 0)
        return Refuse(MessageBadStop);
    // Equal times pass, which lets an untouched "00:00" to "00:00" pair through. A span across
    // midnight, such as 22:00 to 06:00, is refused.
    if (to < from)
        return Refuse(MessageStopBeforeStart);
    return true;
}

// The holiday pairs too, while their edits are off (they then hold "00:00").
bool TimeIntervalEdit::CheckTimes() {
    // Stops at the first bad pair, so the operator sees one message at a time.
    for (int pair = 0; pair < 3; ++pair)
        if (!CheckPair(times_[pair * 2], times_[pair * 2 + 1]))
            return false;
    return true;
}

std::string TimeIntervalEdit::Text(int id) const { return control<QLineEdit>(id)->text().left(5).toStdString(); }

// Reads the controls directly and not the transfer buffer, so it gives the values on screen even
// before they are transferred.
void TimeIntervalEdit::FillRecord(pxTimeIntervalRecord &row) const {
    IntervalValues v{Text(StartId), Text(StopId), Text(H1StartId), Text(H1StopId), Text(H2StartId), Text(H2StopId)};
    for (int day = 0; day < 7; ++day)
        v.days[day] = control<QAbstractButton>(MondayId + day)->isChecked();
    FillIntervalRow(v, row);
}

// Fills a scratch row by the same path as WriteRecord, so the name checked is the name that will
// be stored.
std::string TimeIntervalEdit::BuildName() const {
    pxTimeIntervalRecord row;
    FillRecord(row);
    return row.Text("Name");
}

bool TimeIntervalEdit::Validate() {
    // Has to come before the name is built: checking pads a one-digit hour in the edit, and the
    // name is made from the edits' texts.
    if (!CheckTimes())
        return false;
    // Asked for new intervals only, since an edited one saved without changes would find itself.
    if (mode_ == ModeNew && FreeIntervalExists(intervals_, BuildName()))
        return Refuse(MessageExists);
    return true;
}

int TimeIntervalEdit::WriteRecord(int mode) {
    pxTimeIntervalRecord row;
    FillRecord(row);
    bool written = false;
    if (mode == ModeNew) {
        written = intervals_.Insert(row);
    } else {
        pxTimeIntervalRecord loaded;
        // The old row is looked up under the name the buffer still holds. If it cannot be read,
        // Replace is not tried and the result is 0.
        written = ReadFreeInterval(intervals_, buffer_.name, loaded) && intervals_.Replace(loaded, row);
    }
    // Updated only after a successful write: the lookup above needs the old name, and after a
    // failure the caller's name must still match the table.
    if (written)
        buffer_.name = row.Text("Name");
    return written ? 1 : 0;
}

} // namespace orvessa
