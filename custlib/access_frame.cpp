/*
 * Keeps a program's main frame at a fixed width, restores and saves its place on the screen, and
 * routes F1 to context help. Setup reads the stored geometry and installs an application-wide
 * event filter; cleanup saves the geometry and removes the filter. An F1 press goes from the
 * filter through DialogHook, which queues a call to the frame held in helpFrame, and that frame
 * looks up the help context and shows it.
 */
#include "custlib/access_frame.h"

#include "common/names.h"
#include "custlib/general_options.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"
#include "platform/ui/help.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace orvessa {

namespace {

// One frame per program receives the help requests.
QPointer<TAccessFrame> helpFrame;

// Callers pass IV_X + i for i from 0 to 3, so the vocabulary must keep x, y, width and height in
// four consecutive entries.
const char *geometryKey(int index) { return IniVocabulary[index]; }

} // namespace

// Watches every key press of the program for F1, as the message-filter hook did.
class TAccessFrame::HelpHook : public QObject {
public:
    // Returning true swallows the key, so the focused widget never sees an F1 that became a help
    // request. An open menu is tested first and wins over a dialog beneath it; F1 on anything
    // outside a dialog passes through.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
            return false;
        if (qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            DialogHook(HookCodeMenu, nullptr);
            return true;
        }
        auto *target = qobject_cast<QWidget *>(watched);
        if (target && qobject_cast<QDialog *>(target->window())) {
            DialogHook(HookCodeDialog, target);
            return true;
        }
        return false;
    }
};

void DialogHook(int code, QWidget *target) {
    if (!helpFrame)
        return;
    // The request runs later from the event loop, after the key event is finished. Frame or
    // control may be destroyed by then, hence the guarded pointers and the second test inside each
    // lambda.
    QPointer<TAccessFrame> frame = helpFrame;
    QPointer<QWidget> control = target;
    if (code == HookCodeDialog)
        QMetaObject::invokeMethod(
            frame, [frame, control] { if (frame && control) frame->HelpOnControl(control); }, Qt::QueuedConnection);
    else if (code == HookCodeMenu)
        QMetaObject::invokeMethod(
            frame, [frame] { if (frame) frame->HelpOnMenu(); }, Qt::QueuedConnection);
}

TAccessFrame::TAccessFrame(const std::string &title, QWidget *client, const std::string &helpPropertyName)
    : ui::DecoratedFrame(nullptr, title, client), title_(title), helpProperty_(helpPropertyName) {
    // Set before the frame is first shown: changing a window's flags hides it.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

TAccessFrame::~TAccessFrame() { RemoveHelpHook(); }

// The program's shared options are asked for on each call and take precedence; the frame's own
// object is made at the first call that finds none, then kept.
TGeneralOptions &TAccessFrame::options() {
    if (TGeneralOptions *shared = ProgramOptions())
        return *shared;
    if (!ownOptions_)
        ownOptions_ = std::make_unique<TGeneralOptions>(title_);
    return *ownOptions_;
}

void TAccessFrame::setupWindow() {
    restoreGeometry();
    InstallHelpHook();
}

void TAccessFrame::cleanupWindow() {
    saveGeometry();
    RemoveHelpHook();
}

// Moving onto a plain item forgets the previous item's help context. This class never stores a
// nonzero one, so HelpOnMenu shows nothing until a derived class sets menuHelpId_.
void TAccessFrame::EvMenuSelect(int, bool popup) {
    if (!popup)
        menuHelpId_ = 0;
}

// The frame is exactly as wide as its fixed width; its height takes the menu and 47 pixels
// for tool bar and status bar, or what those two need when Qt draws them taller.
void TAccessFrame::EvGetMinMaxInfo(MinMaxInfo &info) {
    const int menu = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    int decorations = 0;
    if (toolBar())
        decorations += toolBar()->sizeHint().height();
    if (statusBar())
        decorations += statusBar()->sizeHint().height();
    // With a menu of 22 pixels, a tool bar of 30 and a status bar of 20, the bars' 50 exceed 47:
    // the height may then run from 24 to 72.
    const int below = std::max(DecorationHeight, decorations);
    info.maxSize = QSize(FixedWidth, menu + below);
    info.maxTrackSize = info.maxSize;
    info.minTrackSize = QSize(FixedWidth, menu + below - 48);
}

void TAccessFrame::applySizeLimits() {
    MinMaxInfo info;
    EvGetMinMaxInfo(info);
    setMinimumSize(info.minTrackSize);
    setMaximumSize(info.maxTrackSize);
}

void TAccessFrame::restoreGeometry() {
    int values[4];
    const int defaults[4] = {DefaultX, DefaultY, DefaultW, DefaultH};
    for (int i = 0; i < 4; ++i) {
        const int v = options().GetDWord(geometryKey(IV_X + i));
        // A value of -1 counts as not stored and takes the default; any other negative value, say
        // -5, becomes 10.
        values[i] = v == -1 ? defaults[i] : (v < 0 ? 10 : v);
    }
    // The limits must be in force before the size is bounded by them below: the default width of
    // 93, for example, is raised to the fixed 476.
    applySizeLimits();
    QRect frame(values[0], values[1], values[2], values[3]);
    frame.setSize(frame.size().boundedTo(maximumSize()).expandedTo(minimumSize()));
    // A position stored on a screen that is gone comes back onto the primary screen.
    const QScreen *primary = QGuiApplication::primaryScreen();
    // The point tested lies 8 pixels inside the corner, so a frame slightly over a screen's left
    // or top edge stays where it was.
    if (primary && !QGuiApplication::screenAt(frame.topLeft() + QPoint(8, 8))) {
        const QRect avail = primary->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the frame is
        // larger than the screen; std::clamp is undefined otherwise.
        frame.moveTo(std::clamp(frame.x(), avail.left(), std::max(avail.left(), avail.right() - frame.width())),
                     std::clamp(frame.y(), avail.top(), std::max(avail.top(), avail.bottom() - frame.height())));
    }
    move(frame.topLeft());
    resize(frame.size());
}

void TAccessFrame::saveGeometry() {
    // A minimized or maximized frame saves its normal geometry, so that it does not come back with
    // the size of that state.
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : QRect(pos(), size());
    const int values[4] = {normal.x(), normal.y(), normal.width(), normal.height()};
    for (int i = 0; i < 4; ++i)
        ini::writeProfileString(title_, geometryKey(IV_X + i), std::to_string(values[i]));
    // This is the copy restoreGeometry reads. Height is written before width, but each value goes
    // under its own key.
    for (int i : {0, 1, 3, 2})
        options().SetDWord(geometryKey(IV_X + i), static_cast<std::uint32_t>(values[i]));
}

ProgramWindow *TAccessFrame::RegisterProgramWindow(const std::string &windowClass) {
    return new ProgramWindow(this, windowClass);
}

void TAccessFrame::InstallHelpHook() {
    if (hook_)
        return;
    hook_ = std::make_unique<HelpHook>();
    helpFrame = this;
    qApp->installEventFilter(hook_.get());
}

void TAccessFrame::RemoveHelpHook() {
    if (!hook_)
        return;
    qApp->removeEventFilter(hook_.get());
    hook_.reset();
    // Another frame may have installed its hook since; its registration must survive.
    if (helpFrame == this)
        helpFrame = nullptr;
}

void TAccessFrame::HelpOnControl(QWidget *control) {
    // The search goes one level up and no further, which is why SetDialogHelpProperty marks every
    // container. The low 16 bits of the property are the help context.
    std::uint32_t id = ui::windowProperty(control, helpProperty_);
    if (id == 0 && control)
        id = ui::windowProperty(control->parentWidget(), helpProperty_);
    if (id != 0)
        ui::showHelp({HelpFile, ui::HelpCommand::Context, id & 0xFFFF, {}});
}

void TAccessFrame::HelpOnMenu() {
    if (menuHelpId_ != 0)
        ui::showHelp({HelpFile, ui::HelpCommand::Context, menuHelpId_, {}});
}

void SetDialogHelpProperty(QWidget *dialog, const char *property, std::uint32_t context) {
    ui::setWindowProperty(dialog, property, context);
    // Widgets with at least one direct child widget get the property; plain controls find it
    // through their parent. Containers added to the dialog later are not covered, so call this
    // once the dialog is built.
    for (QWidget *w : dialog->findChildren<QWidget *>())
        if (!w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            ui::setWindowProperty(w, property, context);
}

} // namespace orvessa
