/*
 * Shows the commands waiting in the scheduler table as one line of text each and deletes the ones
 * the operator selects. FillList reads the queue, turns rows into text with QueuedCommandLine,
 * sorts them and keeps a copy of each row in rows_ at the index of its line. CmRemove relies on
 * that match to get from a selected line to the row to delete, and then fills the list again from
 * the table. The code also draws the pictures of its two buttons and registers them with the
 * dialog resource before the dialog is built.
 */
#include "client/commands/preview_dialog.h"

#include "client/commands/command_resources.h"
#include "common/timedate.h"
#include "custlib/access_frame.h"
#include "custlib/drawable_button.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>

namespace orvessa::client {

namespace {

using ui::ControlKind;

constexpr int DoneId = 700;
// A command code carries flags above its low 12 bits. 0x2002 has the group bit set and leaves
// action 2, so it reads "GROUP->Open".
constexpr std::uint16_t GroupBit = 0x2000, ActionMask = 0xFFF;
// The list shows a few dozen lines and about sixty characters of each; the rest scrolls.
constexpr int ListWidth = 460, ListHeight = 260;
// The owner-drawn buttons: a picture at the left, the caption beside it.
constexpr int ButtonWidth = 96, ButtonHeight = 34;
const QPoint RemoveCaption(37, 14), DoneCaption(40, 14);
// Room after the longest line's text.
constexpr int ExtentSlack = 5;

// The code is compared after masking with ActionMask, so an entry above 0xFFF would find no match.
struct Action {
    int code;
    const char *word;
};
// Actions that name a card or a card group add the row's "String Param".
constexpr Action Actions[] = {
    {1, "Close"},       {2, "Open"},           {3, "Secure"},        {5, "Access"},
    {6, "Grant"},       {7, "Pulse"},          {8, "Arm"},           {9, "Disarm"},
    {10, "LatchOn"},    {11, "LatchOff"},      {16, "Lock"},         {17, "Unlock"},
    {20, "Connect"},    {21, "Disconnect"},    {22, "Initialize"},   {23, "Modify"},
    {24, "Update"},     {48, "Apm Initialize"}, {50, "Set Time"},    {63, "Add Intervals"},
    {65, "Add Card "},  {66, "Readd Card "},   {67, "Add CardGroup "}, {68, "Readd CardGroup "},
    {69, "Create Point"}, {70, "Destroy Point"}, {71, "Enable"},     {72, "Disable"},
    {73, "Create Apm"}, {74, "Destroy Apm"},   {75, "Shunt On"},     {76, "Shunt Off"},
};

// The words for these four codes end in a space because the parameter is appended directly: code
// 65 with "1207" reads "Add Card 1207".
bool namesCardOrGroup(int code) { return code >= 65 && code <= 68; }

ui::DialogResource previewDialog() {
    return {PreviewDialogId,
            "Preview Queued Commands",
            {{QueuedListId, ControlKind::ListBox, "", ui::StyleSorted | ui::StyleMultiSelect, 0, ListWidth, ListHeight},
             {RemoveQueuedId, ControlKind::PushButton, "&Remove"},
             {DoneId, ControlKind::PushButton, "&Done"}}};
}

// The buttons' faces: light grey (shown in the face colour) with a picture at the left.
template <typename Draw> QPixmap buttonFace(Draw draw) {
    QPixmap px(ButtonWidth, ButtonHeight);
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

QPixmap removeFace() {
    return buttonFace([](QPainter &p) {
        p.setPen(QPen(QColor(0x1F, 0x3A, 0x5F), 1));
        p.setBrush(Qt::white);
        // The half-pixel origin puts the one-pixel outline on whole pixels; on whole coordinates,
        // antialiasing would spread it over two.
        p.drawRect(QRectF(8.5, 7.5, 16, 19));
        p.setPen(QPen(QColor(0x8A, 0x9B, 0xAE), 1.2));
        for (double y : {12.0, 16.0, 20.0})
            p.drawLine(QPointF(11, y), QPointF(22, y));
        p.setPen(QPen(QColor(0xC0, 0x39, 0x2B), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 18), QPointF(28, 27));
        p.drawLine(QPointF(28, 18), QPointF(19, 27));
    });
}

QPixmap doneFace() {
    return buttonFace([](QPainter &p) {
        p.setPen(QPen(QColor(0x2E, 0x9E, 0x44), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick ends at x 28, and half the pen's 3.2 width takes it to about 30, short of the
        // caption's x of 40.
        p.drawPolyline(QPolygonF{QPointF(10, 17), QPointF(16, 24), QPointF(28, 9)});
    });
}

TDrawableButton *drawableButton(ui::Dialog *dialog, int id, QPoint caption) {
    auto *button = new TDrawableButton(dialog, id, caption);
    // Same size as the pixmap that buttonFace draws, so picture and button match.
    button->setFixedSize(ButtonWidth, ButtonHeight);
    return button;
}

// Shows the wait cursor for as long as the object lives, and restores the old one on an early exit
// or exception too. Qt stacks override cursors, so a copy would restore once too often; hence no
// copying.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

std::string QueuedCommandLine(const pxSchedulerRecord &row) {
    char when[32];
    // The format makes 15 characters, well within the 32 of the buffer. Text that is not a number
    // converts to 0, which shows as the time for 0 seconds.
    timedate(std::strtoll(row.Text("Execute Time"), nullptr, 10)).Format(when, sizeof when, "%H:%M %m/%d/%y ");
    const int code = static_cast<int>(std::strtol(row.Text("Command Code"), nullptr, 10));
    std::string line = when;
    line += " [";
    if (code & GroupBit)
        line += "GROUP->";
    const int action = code & ActionMask;
    const auto found =
        std::find_if(std::begin(Actions), std::end(Actions), [action](const Action &a) { return a.code == action; });
    // A code without an entry still gets a line, so the row can be seen and removed; its number is
    // not shown.
    if (found == std::end(Actions)) {
        line += "Unknown";
    } else {
        line += found->word;
        if (namesCardOrGroup(action))
            line += row.Text("String Param");
    }
    line += "] To->";
    line += row.Text("Address");
    return line;
}

// Must run before ui::Dialog is constructed, which the comma expression in the constructor's base
// class argument ensures. Each picture is registered under 1000 plus its button's id, 1700 for
// Done.
void RegisterPreviewResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerDialogResource(previewDialog());
        ui::registerBitmap(1000 + RemoveQueuedId, removeFace);
        ui::registerBitmap(1000 + DoneId, doneFace);
    });
}

PreviewDialog::PreviewDialog(QWidget *parent, pxScheduler &queue, CommandLink link)
    : ui::Dialog(parent, (RegisterPreviewResources(), PreviewDialogId)), queue_(queue), link_(std::move(link)) {
    respond(QueuedListId, ui::Notify::SelectionChanged, [this] { OnListNotify(SelectionChangedCode); });
    respond(QueuedListId, ui::Notify::DoubleClicked, [this] { OnListNotify(DoubleClickCode); });
    respond(RemoveQueuedId, ui::Notify::Clicked, [this] { CmRemove(); });
    respond(DoneId, ui::Notify::Clicked, [this] { closeWindow(ui::IdOk); });
}

void PreviewDialog::setupWindow() {
    list_ = new ui::ListBox(this, QueuedListId);
    remove_ = drawableButton(this, RemoveQueuedId, RemoveCaption);
    drawableButton(this, DoneId, DoneCaption);
    // The list and the Remove button are made before this, and the list is filled after it.
    // FillList ends in EnableRemove, so it needs both pointers.
    ui::Dialog::setupWindow();
    FillList();
}

// The lines go in sorted as the list sorts them, in one batch; the copies follow their lines.
void PreviewDialog::FillList() {
    rows_.clear();
    list_->ClearList();
    std::vector<pxSchedulerRecord> read;
    QStringList texts;
    int longest = -1;
    pxSchedulerRecord row;
    for (bool found = queue_.SelectWhere(row); found; found = queue_.SelectNext(row)) {
        texts.append(QString::fromStdString(QueuedCommandLine(row)));
        read.push_back(row);
        // Compares character counts; the width in pixels is measured once, for the winning line.
        // The index stays -1 for an empty queue.
        if (longest < 0 || texts.back().size() > texts[longest].size())
            longest = static_cast<int>(texts.size() - 1);
    }
    queue_.SelectEnd();

    std::vector<int> order(static_cast<std::size_t>(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes, not texts, so the rows can be put in the same order. If "17:00" was read
    // first and "08:00" second, order becomes 1, 0 and rows_[0] is the second row read. It must
    // use the list's own comparison: if the list ordered lines differently, CmRemove would delete
    // another row than the one selected. Rows with equal text stay in reading order.
    std::stable_sort(order.begin(), order.end(),
                     [&texts](int a, int b) { return ui::ListModel::lessIgnoringCase(texts[a], texts[b]); });
    QStringList sorted;
    sorted.reserve(texts.size());
    rows_.reserve(order.size());
    for (int i : order) {
        sorted.append(texts[i]);
        // Moving is possible because order holds each index once and read is not used again.
        rows_.push_back(std::move(read[static_cast<std::size_t>(i)]));
    }
    list_->AddStrings(sorted);
    // The index longest refers to texts, which is still in reading order; in sorted it could point
    // at another line.
    list_->SetHorizontalExtent(longest < 0 ? 0 : list_->fontMetrics().horizontalAdvance(texts[longest]) + ExtentSlack);
    EnableRemove();
}

// Without a mask callback the mask is 0, so Remove stays disabled and a double click does nothing.
bool PreviewDialog::MayRemove() const {
    const std::int32_t mask = link_.privilegeMask ? link_.privilegeMask() : 0;
    return (static_cast<std::uint32_t>(mask) & CommandDialog::PrivActions) != 0;
}

void PreviewDialog::EnableRemove() { remove_->setEnabled(MayRemove() && list_->GetSelCount() > 0); }

// A double click removes at once, without a question, and takes the other selected lines along.
void PreviewDialog::OnListNotify(int code) {
    if (code == SelectionChangedCode)
        EnableRemove();
    else if (code == DoubleClickCode && MayRemove())
        CmRemove();
}

// A row whose delete fails shows up again after the refill.
void PreviewDialog::CmRemove() {
    const std::vector<int> chosen = list_->GetSelIndexes();
    if (chosen.empty() || !MayRemove())
        return;
    const WaitCursor waiting;
    // Neither the list nor rows_ changes during the loop, so the line numbers taken at the start
    // stay valid. Refilling inside it would shift them. Delete gets a copy of the row, and one
    // refusal does not stop the rest.
    for (int line : chosen) {
        pxSchedulerRecord row = rows_.at(static_cast<std::size_t>(line));
        if (!queue_.Delete(row))
            std::fprintf(stderr,
                         "orvessa: queued command \"%s\" not removed (already gone from the queue, or refused)\n",
                         list_->GetString(line).toStdString().c_str());
    }
    FillList();
}

bool PreviewDialog::canClose() {
    SetDialogHelpProperty(this, CommandHelpProperty, 0);
    return true;
}

} // namespace orvessa::client
