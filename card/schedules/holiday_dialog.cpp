// ListHolidayDialog: construction and layout, opening, the editor's run and what the lists
// show after it, and OK with the reload step.
#include "card/schedules/holiday_dialog.h"

#include "card/schedules/holiday_resources.h"
#include "custlib/bitmap_controls.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace orvessa {

namespace {

using ui::ControlKind;

constexpr int MessageReload = 854, CaptionHoliday = 840;
constexpr int ListWidth = 220, ListHeight = 190;

// Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair to a
// scope keeps it balanced on an early return or an exception too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// What differs between the two sides of the dialog. buttons and captions run in parallel: index 0
// is New, 1 is Edit, 2 is Delete.
struct ListControls {
    const char *title;
    int list;
    int buttons[3];
    const char *captions[3];
};

constexpr ListControls kLists[2] = {
    {"Holiday &1 List", ListHolidayDialog::List1Id,
     {ListHolidayDialog::New1Id, ListHolidayDialog::Edit1Id, ListHolidayDialog::Delete1Id},
     {"&New Holiday #1...", "Ed&it Holiday #1...", "De&l Holiday #1..."}},
    {"Holiday &2 List", ListHolidayDialog::List2Id,
     {ListHolidayDialog::New2Id, ListHolidayDialog::Edit2Id, ListHolidayDialog::Delete2Id},
     {"N&ew Holiday #2...", "Edi&t Holiday #2...", "Del &Holiday #2..."}},
};

} // namespace

// The comma expression registers the resources before the base constructor is given the template
// name. LayOut then creates the boxes and buttons whose ids RespondToLists connects.
ListHolidayDialog::ListHolidayDialog(QWidget *parent, pxHoliday &table)
    : ExamDialog(parent, (RegisterHolidayResources(), kHolidayListDialog), &table, nullptr), holidays_(table) {
    rightMask_ = Right;
    LayOut();
    RespondToLists();
}

// The editor was handed references to buffer_ and holidays_. editor_ belongs to a base class and
// would outlive this class's members, so it is released here, while they still exist.
ListHolidayDialog::~ListHolidayDialog() {
    editor_.reset();
    SetHelpContext(this, 0);
}

// Each list with its title above and its three buttons below; between them the picture and the
// move and mirror buttons. OK stays in the resource's row at the bottom.
void ListHolidayDialog::LayOut() {
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    for (int side = 0; side < 2; ++side) {
        const ListControls &c = kLists[side];
        // Side 0 goes to grid column 0 and side 1 to column 2, which leaves column 1 for the move
        // and mirror buttons.
        const int column = side * 2;
        auto *title = static_cast<QLabel *>(addControl({ui::IdNone, ControlKind::Label, c.title}));
        QWidget *box = addControl({c.list, ControlKind::ListBox, "", ui::StyleSorted, 0, ListWidth, ListHeight});
        // The buddy makes the title's mnemonic work: Alt+1 or Alt+2 puts the focus into the box
        // below it.
        title->setBuddy(box);
        grid->addWidget(title, 0, column);
        grid->addWidget(box, 1, column);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        for (int i = 0; i < 3; ++i)
            buttons->addWidget(addControl({c.buttons[i], ControlKind::PushButton, c.captions[i]}));
        grid->addLayout(buttons, 2, column);
    }
    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(addControl({PictureId, ControlKind::Placeholder, "", ui::StyleNone, 0, 40, 40}), 0,
                      Qt::AlignHCenter);
    middle->addStretch();
    // The first entry names std::pair so that the element type can be deduced; the plain braces
    // after it are converted to that type.
    for (const auto &[id, caption] : {std::pair{MoveTo2Id, "&M&ove Holiday ->"}, {MirrorTo2Id, "M&irror Holiday ->"},
                                      {MoveTo1Id, "<- &Move Holiday"}, {MirrorTo1Id, "<- Mi&rror Holiday"}})
        middle->addWidget(addControl({id, ControlKind::PushButton, caption}));
    middle->addStretch();
    // Row 0, column 1, two rows high: the middle column stands beside title and box but not beside
    // the row of New, Edit and Delete.
    grid->addLayout(middle, 0, 1, 2, 1);
    // Index 0 puts the grid above what the layout already holds. The cast relies on the dialog's
    // top layout being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, grid);

    list1_ = new TpxBox<ui::ListBox, StringList>(this, List1Id, holidays_);
    list2_ = new TpxBox<ui::ListBox, StringList>(this, List2Id, holidays_);
    picture_ = new TXBitmapControl(this, PictureId, kHolidayBitmap);
    // Enter opens nothing here: OK is the dialog's only way out besides Escape.
    for (int id : {New1Id, New2Id, Edit1Id, Edit2Id, Delete1Id, Delete2Id, MoveTo2Id, MoveTo1Id, MirrorTo2Id,
                   MirrorTo1Id})
        control<QPushButton>(id)->setAutoDefault(false);
}

void ListHolidayDialog::RespondToLists() {
    for (int list : {1, 2}) {
        const int id = list == 1 ? List1Id : List2Id;
        respond(id, ui::Notify::DoubleClicked, [this, list] { ListCommand(list, &ExamDialog::CmEdit); });
        respond(id, ui::Notify::SelectionChanged, [this] { EnableButtons(); });
        respond(list == 1 ? New1Id : New2Id, ui::Notify::Clicked, [this, list] {
            ListCommand(list, &ExamDialog::CmNew);
            // AfterEdit refreshes the buttons after an OK; this call covers an editor that was
            // cancelled or did not open.
            EnableButtons();
        });
        respond(list == 1 ? Edit1Id : Edit2Id, ui::Notify::Clicked, [this, list] {
            ListCommand(list, &ExamDialog::CmEdit);
            EnableButtons();
        });
        respond(list == 1 ? Delete1Id : Delete2Id, ui::Notify::Clicked, [this, list] { DeleteFromList(list); });
    }
    respond(MoveTo2Id, ui::Notify::Clicked, [this] { MoveFromList(1); });
    respond(MoveTo1Id, ui::Notify::Clicked, [this] { MoveFromList(2); });
    respond(MirrorTo2Id, ui::Notify::Clicked, [this] { MirrorFromList(1); });
    respond(MirrorTo1Id, ui::Notify::Clicked, [this] { MirrorFromList(2); });
}

// The base commands take no list argument, so the list is noted first; EditRecord, CreateEditor
// and AfterEdit read it from currentList_.
void ListHolidayDialog::ListCommand(int list, void (ExamDialog::*command)()) {
    currentList_ = list;
    (this->*command)();
}

void ListHolidayDialog::EvInitDialog() {
    {
        WaitCursor wait;
        ExamDialog::SetupWindow();
        SetupList();
    }
    SetHelpContext(this, HelpContext);
}

// A holiday with "Y" in both list fields appears in both boxes although it is one row. Clearing
// first keeps a refill from doubling the entries.
void ListHolidayDialog::FillBoxes() {
    list1_->ClearList();
    list1_->FillWhere(HolidayListField(1), "Y");
    list2_->ClearList();
    list2_->FillWhere(HolidayListField(2), "Y");
}

int ListHolidayDialog::SetupList() {
    FillBoxes();
    if (!OperatorHasRight())
        for (int id : {Edit1Id, Edit2Id})
            control<QPushButton>(id)->setText(QStringLiteral("&View..."));
    list1_->setFocus();
    EnableButtons();
    return 0;
}

std::string ListHolidayDialog::Selected(int list) const {
    // Zeroed, so the result is an empty name should nothing be copied into it.
    char name[KeySize] = {};
    Box(list)->GetSelString(name, HolidayEditDialog::NameSize);
    return name;
}

// ---- editing ----

// Opening an editor counts as a change, whatever comes of it.
void ListHolidayDialog::EditRecord(int mode) {
    changed_ = true;
    // A new holiday starts with an empty key; edit and view take the name selected in the current
    // list.
    CopyText(key_, KeySize, mode == EditDialog::ModeNew ? "" : Selected(currentList_).c_str());
    if (!PrepareEdit(key_, mode))
        return;
    CreateEditor(key_, mode);
    const int result = editor_->execute();
    editor_.reset();
    // A cancelled or view run leaves the boxes alone. AfterEdit can still work once the editor is
    // gone, because the names it needs are in record_ and buffer_.
    if (result == ui::IdOk && mode != EditDialog::ModeView)
        AfterEdit(mode, true);
}

// Fills two copies: record_ keeps the row as loaded, which the editor compares with when it
// writes, and buffer_ carries the values shown and changed. Both are reset first so that nothing
// of the previous holiday remains.
bool ListHolidayDialog::PrepareEdit(const char *key, int mode) {
    buffer_.Clear();
    record_ = pxHolidayRecord();
    if (mode == EditDialog::ModeNew) {
        // A new holiday covers the whole day unless the operator changes the times.
        buffer_.startTime = "00:00";
        buffer_.stopTime = "23:59";
        buffer_.fixed = true;
        return true;
    }
    record_.SetText("Name", key);
    if (!holidays_.Find(record_)) {
        // The box can still show a name whose row is gone from the table; then the operator is
        // told and no editor opens.
        ShowMissingRecord(holidays_.FullPath());
        return false;
    }
    buffer_.name = record_.Text("Name");
    buffer_.startTime = record_.Text("Start Time");
    buffer_.startDate = record_.Text("Start Date");
    buffer_.stopTime = record_.Text("Stop Time");
    buffer_.stopDate = record_.Text("Stop Date");
    // Any type text other than "Fixed", an empty one included, opens as variable, so exactly one
    // of the two flags is set.
    buffer_.fixed = std::string(record_.Text("Type")) == "Fixed";
    buffer_.variable = !buffer_.fixed;
    return true;
}

void ListHolidayDialog::CreateEditor(const char *, int mode) {
    // currentList_ decides which list field the editor sets to "Y"; a new row gets "N" in the
    // other.
    editor_ = std::make_unique<HolidayEditDialog>(this, mode, holidays_, buffer_, record_, currentList_);
}

// The old name comes from the row as loaded and is empty for a new holiday; the new name is the
// one the editor left in the buffer.
void ListHolidayDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, record_.Text("Name"));
    CopyText(newText, ListTextSize, buffer_.name.c_str());
}

// A new holiday joins the list worked on; a renamed one changes its name in both lists.
void ListHolidayDialog::AfterEdit(int mode, bool) {
    // The boxes are patched without rereading the table. If "Easter" in list 1 is renamed
    // "Spring", list 1 swaps the entry, and list 2 does so too if it also shows "Easter".
    char oldText[ListTextSize] = {}, newText[ListTextSize] = {};
    GetListTexts(oldText, newText);
    const QString oldName = QString::fromUtf8(oldText), newName = QString::fromUtf8(newText);
    TpxBox<ui::ListBox, StringList> *current = Box(currentList_), *other = Box(currentList_ == 1 ? 2 : 1);
    if (mode == EditDialog::ModeNew) {
        current->AddString(newName);
    } else if (mode == EditDialog::ModeEdit && oldName != newName) {
        current->DeleteString(current->FindExactString(oldName));
        current->AddString(newName);
        const int there = other->FindExactString(oldName);
        if (there >= 0) {
            other->DeleteString(there);
            // AddString gives the index at which the sorted box placed the name, so the renamed
            // entry becomes the selection there.
            other->SetSelIndex(other->AddString(newName));
        }
    }
    // Looked up again by name, since sorting may have put the entry at another position. After an
    // edit that kept the name, this just selects it again.
    current->SetSelIndex(current->FindExactString(newName));
    EnableButtons();
}

// ---- OK ----

void ListHolidayDialog::CmOk() {
    // The reload step comes before Commit so that what it queues is included. The dialog closes
    // whether the reload was declined, failed in part or succeeded.
    ReloadHolidays();
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
    closeWindow(ui::IdOk);
}

void ListHolidayDialog::ReloadHolidays() {
    if (!changed_ || !OperatorHasRight())
        return;
    pxAPM apms;
    // Checked before the question, so the operator is not asked when there is no APM to reload.
    if (!AnyApmToReload(apms))
        return;
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageReload, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kObjectGroup) != ui::AnswerYes)
        return;
    // Declared outside the block because the result is needed after it; the wait cursor ends with
    // the block, before a message box can appear.
    HolidayReload reload;
    {
        WaitCursor wait;
        reload = MarkApmsForHolidays(apms, ProgramDispatchQueue());
    }
    if (reload.failed.empty())
        return;
    // One error number stands for the whole run, followed by the path of each APM that failed, one
    // to a line.
    std::string text = "Database error #: " + std::to_string(reload.error) +
                       " has occurred\n\nThese APMs were not marked for the reload:";
    for (const std::string &path : reload.failed)
        text += "\n" + path;
    std::fprintf(stderr, "orvessa: Holiday: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(CaptionHoliday), ui::BoxOk | ui::BoxIconStop);
}

// ---- the command ----

void RunHolidays(QWidget *parent) {
    // Declared before the dialog and therefore destroyed after it, as the dialog keeps a reference
    // to the table.
    pxHoliday table;
    ListHolidayDialog dialog(parent, table);
    dialog.execute();
}

} // namespace orvessa
