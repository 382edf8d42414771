/*
 * Builds the report manager's dialogs and the picture buttons they use. Each constructor hands its
 * Resource description to ui::Dialog, which makes the plain controls, then greys the face and,
 * where there are OK and Cancel buttons, swaps them for picture buttons. The logon and archive
 * dialogs fill their controls in setupWindow, so the user id and the folder must be set before the
 * dialog runs, and their cmOk reads the controls back. The progress window is shown without
 * waiting and is then driven by its caller through the text setters.
 */
#include "reports/app/report_dialogs.h"

#include "client/archive/tarchive.h"
#include "orvessa_version.h"
#include "platform/paths/paths.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/help.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"
#include "reports/app/report_app.h"
#include "reports/app/report_ids.h"
#include "reports/report_app_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <cstdio>

namespace orvessa::reports {

namespace {

const QColor kDialogFace(0xC0, 0xC0, 0xC0);

// Light grey dialogs with black text, as the report manager shows all its dialogs.
void GreyFace(QWidget *dialog) {
    // Works on a copy of the dialog's palette, so colour roles other than these two stay as they
    // were.
    QPalette face = dialog->palette();
    face.setColor(QPalette::Window, kDialogFace);
    face.setColor(QPalette::WindowText, Qt::black);
    dialog->setPalette(face);
    dialog->setAutoFillBackground(true);
}

// The pictures are loaded before the button joins the dialog, because SubclassDlgItem takes its
// size from the up picture. A missing picture is only logged: the button is attached all the same
// and still works.
void AttachButton(ui::Dialog *dialog, int id, const QString &text, const char *up, const char *down,
                  const char *focus) {
    auto *button = new CBitmapButton(text);
    if (!button->LoadBitmaps(up, down, focus))
        std::fprintf(stderr, "kindrel: the pictures of the %s button are missing\n", up);
    button->SubclassDlgItem(id, dialog);
}

} // namespace

CBitmapButton::CBitmapButton(const QString &text) : QPushButton(text) {}

// All three are loaded before any is tested, so one missing picture does not keep the others from
// being used by paintEvent.
bool CBitmapButton::LoadBitmaps(const std::string &up, const std::string &down, const std::string &focus) {
    up_ = ui::loadBitmap(up);
    down_ = ui::loadBitmap(down);
    focus_ = ui::loadBitmap(focus);
    return !up_.isNull() && !down_.isNull() && !focus_.isNull();
}

// The default flag must be read before adoptControl puts this button in the old one's place, or
// Enter would no longer press it. Without an up picture the size is left to the layout.
void CBitmapButton::SubclassDlgItem(int id, ui::Dialog *dialog) {
    if (auto *old = dialog->control<QPushButton>(id))
        setDefault(old->isDefault());
    dialog->adoptControl(id, this);
    if (!up_.isNull())
        setFixedSize(up_.size());
}

void CBitmapButton::paintEvent(QPaintEvent *event) {
    if (up_.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Pressed wins over focused, so a button that is both shows the down picture. If the picture
    // chosen is missing, the up picture stands in for it.
    const QPixmap &picture = isDown() ? down_ : (hasFocus() ? focus_ : up_);
    painter.drawPixmap(0, 0, picture.isNull() ? up_ : picture);
}

// Does nothing without a main window. The size is adjusted first because the position is worked
// out from it: with the main window at left 100 and 800 wide, a window 300 wide goes to 100 + 400
// - 150 = 350.
void CentreOnMainWindow(QWidget *window) {
    QWidget *main = ReportApp().m_pMainWnd;
    if (!main || !window)
        return;
    window->adjustSize();
    const QRect m = main->frameGeometry();
    const QRect own = window->frameGeometry();
    window->move(m.left() + m.width() / 2 - own.width() / 2, m.top() + m.height() / 2 - own.height() / 2);
}

// ---- About box

ui::DialogResource CAboutDlg::Resource() {
    using ui::ControlKind;
    return {IDD_ABOUTBOX,
            "About Velcor Access",
            {
                {ui::IdNone, ControlKind::Icon, kIconMain},
                {ui::IdNone, ControlKind::Text, "Velcor Access Report Manager", ui::StyleCentred},
                {ui::IdNone, ControlKind::Text, std::string("Version :  NT ") + ORVESSA_VERSION, ui::StyleCentred},
                {ui::IdNone, ControlKind::Text, std::string("Built : ") + __DATE__, ui::StyleCentred},
                {ui::IdOk, ControlKind::DefaultButton, "OK"},
            }};
}

CAboutDlg::CAboutDlg(QWidget *parent) : ui::Dialog(parent, Resource()) {
    GreyFace(this);
    AttachButton(this, ui::IdOk, "OK", kBitmapOkUp, kBitmapOkDown, kBitmapOkFocus);
}

// Centred once shown, when the size it is laid out at is known.
void CAboutDlg::showEvent(QShowEvent *event) {
    ui::Dialog::showEvent(event);
    CentreOnMainWindow(this);
}

// ---- Logon dialog

ui::DialogResource CLogonDlg::Resource() {
    using ui::ControlKind;
    return {IDD_LOGON,
            "Logon",
            {
                {ui::IdNone, ControlKind::Label, "User ID:"},
                {IDC_LOGON_USERID, ControlKind::Edit, "", ui::StyleNone, kEditLimit},
                {ui::IdNone, ControlKind::Label, "Password:"},
                {IDC_LOGON_PASSWORD, ControlKind::PasswordEdit, "", ui::StyleNone, kEditLimit},
                {ui::IdOk, ControlKind::DefaultButton, "OK"},
                {ui::IdCancel, ControlKind::PushButton, "Cancel"},
            }};
}

// Only a reference to the application is kept, so it must outlive the dialog.
CLogonDlg::CLogonDlg(QWidget *parent, CReportApp &app) : ui::Dialog(parent, Resource()), m_app(app) {
    GreyFace(this);
    AttachButton(this, ui::IdOk, "OK", kBitmapOkUp, kBitmapOkDown, kBitmapOkFocus);
    AttachButton(this, ui::IdCancel, "Cancel", kBitmapCancelUp, kBitmapCancelDown, kBitmapCancelFocus);
}

void CLogonDlg::setupWindow() {
    ui::Dialog::setupWindow();
    auto *userId = control<QLineEdit>(IDC_LOGON_USERID);
    userId->setText(QString::fromStdString(m_strUserId));
    // With a user id already filled in, only the password is left to type, so the focus starts
    // there.
    if (!m_strUserId.empty())
        control<QLineEdit>(IDC_LOGON_PASSWORD)->setFocus();
}

// Closes the dialog itself, and only after a successful logon; the base class's cmOk is not
// called. The limit counts UTF-16 units and not bytes, so 49 letters with accents can become 98
// bytes in the UTF-8 strings.
void CLogonDlg::cmOk() {
    auto *userId = control<QLineEdit>(IDC_LOGON_USERID);
    auto *password = control<QLineEdit>(IDC_LOGON_PASSWORD);
    const std::string id = userId->text().left(kEditLimit).toStdString();
    const std::string typed = password->text().left(kEditLimit).toStdString();
    if (m_app.Logon(id, typed.c_str())) {
        closeWindow(ui::IdOk);
        return;
    }
    m_app.ShowErrorMessage(m_app.m_nLogonError);
    userId->clear();
    password->clear();
    userId->setFocus();
}

// ---- Archive dialog

ui::DialogResource CArchiveDlg::Resource() {
    using ui::ControlKind;
    return {IDD_ARCHIVE,
            "Archive",
            {
                {ui::IdNone, ControlKind::Text, "Select archive to report from:"},
                {IDC_ARCHIVE_LIST, ControlKind::ListBox, "", ui::StyleNone, 0, 260, 160},
                {IDC_ARCHIVE_DIR, ControlKind::Text, ""},
                {ui::IdOk, ControlKind::DefaultButton, "OK"},
                {ui::IdCancel, ControlKind::PushButton, "Cancel"},
            }};
}

CArchiveDlg::CArchiveDlg(QWidget *parent) : ui::Dialog(parent, Resource()) {
    GreyFace(this);
    AttachButton(this, ui::IdOk, "OK", kBitmapOkUp, kBitmapOkDown, kBitmapOkFocus);
    AttachButton(this, ui::IdCancel, "Cancel", kBitmapCancelUp, kBitmapCancelDown, kBitmapCancelFocus);
    respond(IDC_ARCHIVE_LIST, ui::Notify::DoubleClicked, [this] { cmOk(); });
    // F1 reaches the dialog while it runs; the application asks the active window first.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        // The event method below answers this message with 1, so the contents page is only the
        // fallback for a zero answer.
        if (ui::sendMessage(this, kHelpRequestMessage) == 0)
            ui::showHelp({kHelpFile, ui::HelpCommand::Contents, 0, {}});
    });
}

// The folder is shown as it was given, but searched under its host path. The row for no archive is
// added first and selected, so OK has a row to read even when no archive is found; with two
// archives the list has three rows.
void CArchiveDlg::setupWindow() {
    ui::Dialog::setupWindow();
    control<QLabel>(IDC_ARCHIVE_DIR)->setText(QString::fromStdString(m_strDir));
    client::EntryList found;
    found.AddWildcard(paths::hostPath(m_strDir), "db*.zip");
    auto *list = control<ui::ListBox>(IDC_ARCHIVE_LIST);
    list->ClearList();
    list->AddString(QStringLiteral("<none>"));
    for (const auto &e : found.Entries())
        list->AddString(QString::fromStdString(e.name));
    list->SetSelIndex(0);
}

// The row's text is stored before the base class handles OK. For the first row that is its literal
// text and not an empty string, so the caller must test for it.
void CArchiveDlg::cmOk() {
    m_strArchive = control<ui::ListBox>(IDC_ARCHIVE_LIST)->GetSelString().toStdString();
    ui::Dialog::cmOk();
}

// The result 1 is what sendMessage gives back to the sender, which then does not open the contents
// page. Other messages and events go on to the base class.
bool CArchiveDlg::event(QEvent *event) {
    if (event->type() == ui::MessageEvent::eventType()) {
        auto *message = static_cast<ui::MessageEvent *>(event);
        if (message->number() == kHelpRequestMessage) {
            ui::showHelp({kHelpFile, ui::HelpCommand::Context, kReportFrameHelpContext, {}});
            message->setResult(1);
            return true;
        }
    }
    return ui::Dialog::event(event);
}

// ---- Progress window

ui::DialogResource CProgressDlg::Resource() {
    using ui::ControlKind;
    return {IDD_PROGRESS,
            "",
            {
                {IDC_PROGRESS_FILE, ControlKind::Text, "", ui::StyleCentred, 0, 260},
                {ui::IdNone, ControlKind::Label, "Percent complete:"},
                {IDC_PROGRESS_PERCENT, ControlKind::Text, ""},
                {ui::IdNone, ControlKind::Text, "Press Esc to quit"},
            }};
}

CProgressDlg::CProgressDlg(QWidget *parent) : ui::Dialog(parent, Resource()) {
    GreyFace(this);
    if (auto *percent = control<QLabel>(IDC_PROGRESS_PERCENT))
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The window is centred before it is shown, so it does not appear elsewhere and then jump. Nothing
// here waits for the operator, and the result is always true.
bool CProgressDlg::Create() {
    create();
    CentreOnMainWindow(this);
    showNormal();
    return true;
}

// Shared by all progress windows and not tied to the life of any one; while it is empty, Updated
// does nothing.
std::function<void(CProgressDlg &)> CProgressDlg::UpdateHook;

void CProgressDlg::SetFileText(const std::string &text) {
    auto *label = control<QLabel>(IDC_PROGRESS_FILE);
    label->setText(QString::fromStdString(text));
    // setText only schedules a paint, which would wait until the event loop runs again; repaint
    // draws at once. The hook is called after that, when the new text is already on the screen.
    label->repaint();
    Updated();
}

void CProgressDlg::SetPercentText(const std::string &text) {
    auto *label = control<QLabel>(IDC_PROGRESS_PERCENT);
    label->setText(QString::fromStdString(text));
    label->repaint();
    Updated();
}

// Read back from the label itself, so there is no second copy to keep in step.
std::string CProgressDlg::FileText() const { return control<QLabel>(IDC_PROGRESS_FILE)->text().toStdString(); }
std::string CProgressDlg::PercentText() const {
    return control<QLabel>(IDC_PROGRESS_PERCENT)->text().toStdString();
}

void CProgressDlg::Updated() {
    if (UpdateHook)
        UpdateHook(*this);
}

} // namespace orvessa::reports
