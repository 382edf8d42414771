/*
 * Runs a list dialog over a table. Opening creates the controls and columns, loads the title and
 * fills the list, and the list's signals are turned into notifications that end in EvListNotify.
 * Edit, New and a double-click meet in EditRecord, which fetches the key, asks PrepareEdit, runs
 * the editor made by CreateEditor and, after OK, lets AfterEdit bring the list row up to date. The
 * operator's right is read again whenever it is needed, and it decides both the editor's mode and
 * which buttons are on.
 */
#include "dbshell/dialogs/exam_dialog.h"

#include "common/pxclass.h"
#include "common/pxtables/pxtables.h"
#include "custlib/bitmap_controls.h"
#include "custlib/drawable_button.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <cstring>
#include <filesystem>

namespace orvessa {

namespace {

constexpr QPoint ButtonCaptionOffset(28, 0);
constexpr QPoint OkCaptionOffset(39, 0);
constexpr QSize ButtonSize(96, 28);

TDrawableButton *drawnButton(ui::Dialog *dialog, int id, QPoint captionOffset) {
    auto *button = new TDrawableButton(dialog, id, captionOffset);
    button->setFixedSize(ButtonSize);
    return button;
}

// A null pointer is passed over, because a dialog need not have the control, as with Duplicate.
void enable(QWidget *w, bool on) {
    if (w)
        w->setEnabled(on);
}

} // namespace

ExamDialog::ExamDialog(QWidget *parent, int resourceId, pxClass *table, pxClass *secondTable)
    : ui::Dialog(parent, resourceId), table_(table), secondTable_(secondTable) {
    respond(DeleteId, ui::Notify::Clicked, [this] { CmDelete(); });
    respond(EditId, ui::Notify::Clicked, [this] { CmEdit(); });
    respond(NewId, ui::Notify::Clicked, [this] { CmNew(); });
}

// The editor goes before the dialog it belongs to.
ExamDialog::~ExamDialog() { editor_.reset(); }

void ExamDialog::EvInitDialog() {
    WaitCursor wait;
    CreateControls();
    SetupColumns();
    // Loaded before SetupList, which puts the same text into the title label. With titleId_ 0 the
    // window title is left alone.
    if (titleId_ != 0) {
        ProgramMessages().GetTitleResString(titleText_, TitleSize, titleId_);
        setWindowTitle(QString::fromUtf8(titleText_));
    }
    SetupWindow();
    SetupList();
}

void ExamDialog::SetupWindow() { ui::Dialog::setupWindow(); }

int ExamDialog::CreateControls() {
    // The table pointer is dereferenced here, so it must not be null when the dialog opens.
    list_ = new TpxBox<TListBoxWind, StringList>(this, ListId, *table_);
    editButton_ = drawnButton(this, EditId, ButtonCaptionOffset);
    newButton_ = drawnButton(this, NewId, ButtonCaptionOffset);
    okButton_ = drawnButton(this, ui::IdOk, OkCaptionOffset);
    deleteButton_ = drawnButton(this, DeleteId, ButtonCaptionOffset);
    editButton_->setDefault(true); // Enter opens the selected row
    if (bitmapId_ != 0)
        picture_ = new TXBitmapControl(this, PictureId, bitmapId_);
    if (titleId_ != 0)
        titleStatic_ = control<QLabel>(TitleId);
    WatchList();
    return 0;
}

// The list's notifications: a column title clicked, a row newly selected (by the operator or
// by the program), a row double-clicked.
void ExamDialog::WatchList() {
    connect(list_, &TListBoxWind::columnClicked, this,
            [this](int column) { EvListNotify({ListNotification::ColumnClick, ListId, -1, column}); });
    // This connection belongs to the present selection model. Qt gives a view a new one when
    // another model is set, and selections made after that would not be reported here.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                if (!selected.isEmpty())
                    EvListNotify({ListNotification::ItemChanged, ListId, selected.indexes().front().row(), -1});
            });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        EvListNotify({ListNotification::DoubleClick, ListId, index.row(), -1});
    });
}

void ExamDialog::SetupColumns() {
    list_->Create();
    list_->InsertColumn(0, QStringLiteral(" "), TListBoxWind::NewColumnWidth);
    list_->AutoSizeColumns(-1);
}

int ExamDialog::SetupList() {
    if (titleId_ != 0 && titleStatic_)
        titleStatic_->setText(QString::fromUtf8(titleText_));
    if (!OperatorHasRight())
        editButton_->setText(QStringLiteral("&View..."));
    Refresh();
    list_->setFocus();
    // Comes after Refresh, because the buttons depend on the number of rows now in the list.
    EnableButtons();
    return 0;
}

bool ExamDialog::OperatorHasRight() const {
    const pxOperatorRecord *row = ProgramOperator();
    // One shared bit is enough: mask 6 against right 4 leaves 4. Without an operator row, or with
    // rightMask_ 0, the answer is false.
    return row && (static_cast<std::uint32_t>(OperatorPrivilegeMask(*row)) & rightMask_) != 0;
}

int ExamDialog::EnableButtons() {
    const int count = list_->GetCount();
    hasRight_ = OperatorHasRight();
    rowCount_ = count;
    // A negative count leaves the buttons as they were. With the right and 0 rows, New is on while
    // Edit, Delete and Duplicate are off.
    if (count < 0)
        return count;
    enable(newButton_, hasRight_);
    enable(editButton_, count > 0);
    enable(deleteButton_, count > 0 && hasRight_);
    enable(control(DuplicateId), count > 0 && hasRight_);
    return count;
}

// ---- rows ----

int ExamDialog::AddRow(const char *) { return 0; }
int ExamDialog::DeleteRow(int) { return 0; }

// No row selected leaves the key empty: an edit must never open the row edited before.
void ExamDialog::GetSelectedName() {
    key_[0] = '\0';
    list_->GetSelString(key_, KeySize, 0);
}

void ExamDialog::Refresh() { FillList(); }

void ExamDialog::FillList() { list_->FillAll(); }

// False stops EditRecord before CreateEditor, so a dialog that opens its editor through EditRecord
// must override this.
bool ExamDialog::PrepareEdit(const char *, int) { return false; }

int ExamDialog::ShowMissingRecord(const std::string &tablePath) {
    // The path data/card.db gives "card record not found."
    const std::string name = std::filesystem::path(tablePath).stem().string();
    ui::messageBox(this, name + " record not found.", "Missing Data", ui::BoxOk | ui::BoxIconExclamation);
    return 0;
}

// ---- editing ----

void ExamDialog::CmEdit() { EditRecord(OperatorHasRight() ? 2 : 3); }

void ExamDialog::CmNew() { EditRecord(1); }

void ExamDialog::EditRecord(int mode) {
    if (mode == 1)
        key_[0] = '\0';
    else
        GetSelectedName();
    if (!PrepareEdit(key_, mode))
        return;
    CreateEditor(key_, mode);
    if (!editor_)
        return;
    const int result = editor_->execute();
    // The editor is gone before AfterEdit runs, so GetListTexts cannot read its texts from it. The
    // mode here is still the one passed in, even if the editor changed its own, so a new record
    // saved early is still added as a new row.
    editor_.reset();
    if (result == ui::IdOk && mode != 3)
        AfterEdit(mode, true);
}

void ExamDialog::AfterEdit(int mode, bool) {
    const int selected = list_->GetSelIndex();
    char oldText[ListTextSize] = {}, newText[ListTextSize] = {};
    GetListTexts(oldText, newText);
    int row = selected;
    // Equal texts leave the rows untouched. Otherwise an edited row is removed and added again,
    // and the selection follows the index AddString answers: row 3 may come back as row 1.
    if (std::strcmp(oldText, newText) != 0) {
        if (mode == 1) {
            row = list_->AddString(QString::fromUtf8(newText));
        } else if (mode == 2 || mode == 4) {
            list_->DeleteString(selected);
            row = list_->AddString(QString::fromUtf8(newText));
        }
    }
    list_->SetSelIndex(row < 0 ? 0 : row);
    // Called directly, because choosing a row that is already selected may raise no notification
    // although its record has changed.
    SelectionChanged();
    EnableButtons();
}

void ExamDialog::CmOk() { closeWindow(ui::IdOk); }

void ExamDialog::EvListNotify(const ListNotification &n) {
    if (n.listId != ListId)
        return;
    switch (n.kind) {
    case ListNotification::ColumnClick: ColumnClicked(n); break;
    case ListNotification::ItemChanged: SelectionChanged(); break;
    // Goes to EditRecord without passing through CmEdit, so an override of CmEdit does not affect
    // double-clicks.
    case ListNotification::DoubleClick: EditRecord(OperatorHasRight() ? 2 : 3); break;
    }
}

void ExamDialog::ColumnClicked(const ListNotification &) {}
void ExamDialog::RestoreLastViewed() {}
void ExamDialog::SaveLastViewed() {}
int ExamDialog::SelectionChanged() { return 0; }

// ---- closing ----

void ExamDialog::EvCommand(int id) {
    if (id == ui::IdCancel)
        closeWindow(ui::IdCancel);
    else
        notify(id, ui::Notify::Clicked);
}

void ExamDialog::EvClose() {
    for (QDialog *child : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            child->close();
    closeWindow(ui::IdCancel);
}

void ExamDialog::closeEvent(QCloseEvent *event) {
    if (isVisible())
        EvClose();
    // A dialog that is still visible after EvClose has refused to close, and the event is then
    // ignored.
    event->setAccepted(!isVisible());
}

} // namespace orvessa
