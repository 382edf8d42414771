/*
 * Runs a record editor from opening to save. Setting up the window calls EvInitDialog, which
 * creates the controls, fills them and fits them to mode_, with derived editors stepping in
 * through the virtual hooks. Closing goes through closeWindow: code OK asks SaveRecord, which
 * validates and writes, and a false answer keeps the editor open. mode_ steers the caption, view
 * mode, the defaults and the save; busy_ is set while WriteRecord runs.
 */
#include "dbshell/dialogs/edit_dialog.h"

#include "common/pxclass.h"
#include "custlib/access_frame.h"
#include "custlib/list_box_wind.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

// The mode word covers four of the five blanks, so the fifth still parts word and title: the title
// Card shows as "View Card".
constexpr int ModeWordLength = 4;
constexpr const char *TitleBlanks = "     ";

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

const char *modeWord(int mode) {
    switch (mode) {
    case EditDialog::ModeNew: return " New";
    case EditDialog::ModeView: return "View";
    case EditDialog::ModeDefaults: return " Default"; // its first four characters
    default: return "Edit";
    }
}

bool isControl(const QWidget *w) { return w->property(ui::ControlIdProperty).isValid(); }

} // namespace

bool IsBrowseControl(const QWidget *control) {
    return qobject_cast<const QAbstractItemView *>(control) || qobject_cast<const QLabel *>(control) ||
           qobject_cast<const QTabBar *>(control);
}

EditDialog::EditDialog(QWidget *parent, int resourceId, int mode, pxClass *table, pxClass *secondTable)
    : ui::Dialog(parent, resourceId), mode_(mode), table_(table), secondTable_(secondTable) {
    respond(HelpId, ui::Notify::Clicked, [this] { CmHelp(); });
}

EditDialog::~EditDialog() = default;

void EditDialog::SetCaptionTitle(const char *title) {
    CopyText(caption_, CaptionSize, (std::string(TitleBlanks) + (title ? title : "")).c_str());
}

// Exactly four characters over the caption's start.
void EditDialog::WriteModeWord() {
    // The length is taken before the copy, which overwrites the terminator of a caption shorter
    // than four characters. An empty caption gets its new terminator at index 4.
    const std::size_t length = std::strlen(caption_);
    std::memcpy(caption_, modeWord(mode_), ModeWordLength);
    if (length < ModeWordLength)
        caption_[ModeWordLength] = '\0';
    setWindowTitle(QString::fromUtf8(caption_));
}

void EditDialog::SetMode(int mode) {
    // A change from 1 to 2 turns " New Card" into "Edit Card"; the controls keep the state they
    // have.
    mode_ = mode;
    WriteModeWord();
}

void EditDialog::EvInitDialog() {
    WaitCursor wait;
    CreateControls();
    // Runs after CreateControls so that lists made there are found. A column click belongs to no
    // row, hence the -1.
    for (TListBoxWind *list : findChildren<TListBoxWind *>())
        connect(list, &TListBoxWind::columnClicked, this, [this, list](int column) {
            EvListNotify({ListNotification::ColumnClick, list->property(ui::ControlIdProperty).toInt(), -1, column});
        });
    SetupWindow();
    LoadControls();
    // Comes after the set-up and loading hooks, so that controls they enable are disabled again in
    // view mode.
    ApplyViewMode();
    if (mode_ == ModeView) {
        if (auto *cancel = control<QAbstractButton>(ui::IdCancel))
            cancel->setText(QStringLiteral("&Done"));
        showControl(ui::IdOk, false);
    }
    WriteModeWord();
    // Defaults go in last, over whatever LoadControls has put into the controls.
    if (mode_ == ModeNew || mode_ == ModeDefaults)
        SetDefaults();
}

void EditDialog::SetupWindow() { ui::Dialog::setupWindow(); }

int EditDialog::ApplyViewMode() {
    if (mode_ != ModeView)
        return 0;
    // Containers stay enabled: a disabled group box would take its labels and lists with it.
    for (QWidget *w : findChildren<QWidget *>())
        if (isControl(w) && !qobject_cast<QGroupBox *>(w))
            w->setEnabled(false);
    // The loop also disables Cancel and Help when they carry a control id; without this call a
    // viewer could not use them.
    EnableBrowseControls();
    return 0;
}

void EditDialog::EnableBrowseControls() {
    for (int id : {static_cast<int>(ui::IdCancel), HelpId})
        if (QWidget *w = control(id))
            w->setEnabled(true);
    for (QWidget *w : findChildren<QWidget *>())
        if (isControl(w) && IsBrowseControl(w))
            w->setEnabled(true);
}

// ---- saving ----

void EditDialog::closeWindow(int code) {
    if (code == ui::IdOk && !SaveRecord())
        return;
    ui::Dialog::closeWindow(code);
}

bool EditDialog::SaveRecord() {
    if (!ui::Dialog::canClose())
        return false;
    if (mode_ == ModeView)
        return true;
    // If WriteRecord lets messages through, a second OK arrives here and is refused, so the record
    // is not written twice.
    if (busy_)
        return false;
    WaitCursor wait;
    if (!Validate())
        return false;
    // Takes off an error number left by earlier work, so that the one read after a failed write
    // belongs to this write.
    TakeLastDbError();
    busy_ = true;
    const bool written = WriteRecord(mode_) != 0;
    busy_ = false;
    // A default-settings dialog writes the INI file, not the tables: its WriteRecord names
    // what failed itself.
    if (!written && mode_ != ModeDefaults) {
        // Every failed write is told, with the engine's number: the editor stays open.
        const int error = TakeLastDbError();
        // Large enough for any int: 18 characters before the number, at most 11 for it and 13
        // after it make 42.
        char text[64];
        std::snprintf(text, sizeof text, "Database error #: %d has occurred", error);
        std::fprintf(stderr, "orvessa: %s: %s\n", caption_, text);
        ui::messageBox(this, text, caption_, ui::BoxOk | ui::BoxIconStop);
    }
    return written;
}

bool EditDialog::Validate() { return true; }
void EditDialog::LoadControls() {}
int EditDialog::ControlsToRecord(pxRecord *, pxRecord *) { return 0; }
int EditDialog::CreateControls() { return 0; }
void EditDialog::SetDefaults() {}
int EditDialog::SaveFirst(int) { return 0; }
int EditDialog::EnableControls() { return 0; }

// The main frame's help hook opens the topic of this dialog's help property.
void EditDialog::CmHelp() { DialogHook(HookCodeDialog, this); }

void EditDialog::EvListNotify(const ListNotification &notification) {
    if (notification.kind == ListNotification::ColumnClick)
        ColumnClicked(notification);
}

void EditDialog::ColumnClicked(const ListNotification &) {}

// ---- closing ----

void EditDialog::EvClose() {
    for (QDialog *child : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            child->close();
    closeWindow(ui::IdCancel);
}

void EditDialog::closeEvent(QCloseEvent *event) {
    if (isVisible())
        EvClose();
    // closeWindow decides whether the window goes, so the event is accepted once the editor is
    // hidden and ignored while it is still open.
    event->setAccepted(!isVisible());
}

} // namespace orvessa
