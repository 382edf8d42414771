/*
 * Shows the cardholder picture, the event graphic and the event instructions, with one current
 * window for each. The Show functions make a window when there is no current one and otherwise
 * give the current one a new title and file. Each window reads its place from the INI file when
 * made and saves it in canClose, which also gives up its place as current window. The three
 * file-level pointers tie this together: the windows clear them on closing and on destruction, and
 * the Close functions clear them before deleting.
 */
#include "client/events/ev_windows.h"

#include "client/shell/zandrel_window.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog_layout.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace orvessa::client {

namespace {

constexpr std::size_t PlaceValueBuffer = 14; // 13 characters
constexpr std::size_t ReasonLength = 99;
constexpr int OffScreenReplacement = 10;

// QPointer turns null by itself when its window is destroyed, so these do not dangle.
QPointer<EvCardWindow> cardWindow;
QPointer<EvGrafWindow> graphicWindow;
QPointer<EvInstWindow> instructionsWindow;

// The default is used only when the key is missing; atoi turns stored text that is not a number
// into 0.
int placeValue(const char *section, const char *key, int def) {
    return std::atoi(ini::profileString(section, key, std::to_string(def), PlaceValueBuffer).c_str());
}

// A window the station makes and forgets: it goes when closed, and does not keep the
// program running on its own.
void makeEventWindow(QWidget &window, const EvWindowPlace &place) {
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setAttribute(Qt::WA_QuitOnClose, false);
    const QRect r = ReadEvWindowPlace(place);
    window.move(r.topLeft());
    window.resize(r.size());
}

// The comparison keeps an older window that is still going away from clearing the pointer to a
// newer one.
template <typename W> void forget(QPointer<W> &pointer, W *window) {
    if (pointer == window)
        pointer = nullptr;
}

// The pointer is emptied first, so the window no longer counts as current while it closes. With
// WA_DeleteOnClose, close() only schedules the deletion, so the window still exists for the
// delete, which removes it at once.
template <typename W> void closeAndDelete(QPointer<W> &pointer) {
    W *window = pointer;
    pointer = nullptr;
    if (!window)
        return;
    window->close();
    delete window;
}

QString quoted(const std::string &text, const char *what) {
    return QLatin1Char('"') + QString::fromStdString(text) + QLatin1Char('"') + QLatin1String(what);
}

// Instruction files come from Windows editors as often as not: UTF-8 when it reads as such,
// else the Western code page's letters; line ends as the edit wants them.
QString instructionText(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Latin-1 has a character for each byte value, so this second reading cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

QRect ReadEvWindowPlace(const EvWindowPlace &place) {
    int x = placeValue(place.section, "X", place.x);
    int y = placeValue(place.section, "Y", place.y);
    const int w = placeValue(place.section, "W", place.w);
    const int h = placeValue(place.section, "H", place.h);
    if (place.keptOnScreen) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(640, 480);
        // Only positions past the right or bottom edge are replaced: on a screen 1920 wide, X 2500
        // becomes 10. Negative positions and the size pass unchanged.
        if (x > size.width())
            x = OffScreenReplacement;
        if (y > size.height())
            y = OffScreenReplacement;
    }
    return {x, y, w, h};
}

void SaveEvWindowPlace(const EvWindowPlace &place, const QWidget &window) {
    // x() and y() include the window frame while width() and height() leave it out, which matches
    // what move() and resize() take, so a saved place comes back without drifting.
    const std::pair<const char *, int> values[] = {
        {"X", window.x()}, {"Y", window.y()}, {"W", window.width()}, {"H", window.height()}};
    // A value that cannot be written is reported and the others are still tried.
    for (const auto &[key, value] : values)
        if (!ini::writeProfileString(place.section, key, std::to_string(value)))
            std::fprintf(stderr, "orvessa: cannot keep the place of the window in [%s]\n", place.section);
}

// ---- the picture windows ----

EvCardWindow::EvCardWindow() : BitmapWindow(nullptr, "") {
    SetAutoSize(true);
    makeEventWindow(*this, CardGraphicPlace);
}

// Covers a window deleted without having been closed.
EvCardWindow::~EvCardWindow() { forget(cardWindow, this); }

bool EvCardWindow::canClose() {
    SaveEvWindowPlace(CardGraphicPlace, *this);
    // The closed window lives on until its scheduled deletion runs; forgetting it now makes the
    // next request build a new window instead of filling this one.
    forget(cardWindow, this);
    return true;
}

EvGrafWindow::EvGrafWindow() : BitmapWindow(nullptr, "") {
    SetAutoSize(true);
    makeEventWindow(*this, EventGraphicPlace);
}

EvGrafWindow::~EvGrafWindow() { forget(graphicWindow, this); }

bool EvGrafWindow::canClose() {
    SaveEvWindowPlace(EventGraphicPlace, *this);
    forget(graphicWindow, this);
    return true;
}

// ---- the instructions window ----

EvInstWindow::EvInstWindow() : ui::FrameWindow(nullptr, "", nullptr), edit_(new QPlainTextEdit(this)) {
    edit_->setProperty(ui::ControlIdProperty, EditId);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setReadOnly(true);
    setCentralWidget(edit_); // fills the client area at every size
    makeEventWindow(*this, InstructionsPlace);
    respondCommand(CmExit, [this] { close(); });
    // The empty handler takes the command and does nothing with it.
    respondCommand(CmNothing, [] {});
}

EvInstWindow::~EvInstWindow() { forget(instructionsWindow, this); }

bool EvInstWindow::canClose() {
    SaveEvWindowPlace(InstructionsPlace, *this);
    forget(instructionsWindow, this);
    return true;
}

void EvInstWindow::ShowFile(const std::string &path) {
    if (isMinimized())
        showNormal();
    // Asking for the file already shown keeps the text and the reading position, and the file is
    // not read again.
    if (path == fileName_)
        return;
    fileName_ = path;
    if (LoadFile(path))
        return;
    // LoadFile sets reason_ on each path that returns false, so the string belongs to this
    // failure.
    const std::string reason = res::loadString(reason_).substr(0, ReasonLength);
    edit_->setPlainText(QString::fromStdString("ERROR\n" + reason + ":\n" + path));
    fileName_.clear(); // the next request tries the file again
}

bool EvInstWindow::LoadFile(const std::string &path) {
    // Cleared before anything can fail, so old instructions do not stay under the new title.
    edit_->clear();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        reason_ = StrUnableToFind;
        return false;
    }
    const qint64 size = file.size();
    // The limit is checked before the buffer is made, so an oversized file costs no memory.
    if (size < 1 || size > MaxFileSize) {
        reason_ = StrTooLargeOrEmpty;
        return false;
    }
    QByteArray bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc &) {
        ShowWarningString(StrNotEnoughMemory);
        reason_ = StrUnableToLoad;
        return false;
    }
    // A short read counts as a failure; showing part of the instructions could mislead the
    // operator.
    if (file.read(bytes.data(), size) != size) {
        reason_ = StrUnableToLoad;
        return false;
    }
    edit_->setPlainText(instructionText(bytes));
    edit_->document()->setModified(false);
    edit_->moveCursor(QTextCursor::Start);
    return true;
}

// ---- what the event list asks ----

EvCardWindow *CurrentCardWindow() { return cardWindow; }
EvGrafWindow *CurrentGraphicWindow() { return graphicWindow; }
EvInstWindow *CurrentInstructionsWindow() { return instructionsWindow; }

namespace {

template <typename W>
void showPicture(QPointer<W> &current, const std::string &path, const QString &caption, bool restoreFocus) {
    // Taken before a window is made or raised, since that can move the focus. The QPointer turns
    // null if the widget goes away meanwhile, and the focus is then left alone.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (!current) {
        current = new W;
        current->create();
        current->showNormal();
    }
    W *window = current;
    window->setWindowTitle(caption);
    window->ShowFile(QString::fromStdString(path));
    window->raise();
    if (restoreFocus && focus) {
        focus->activateWindow();
        focus->setFocus();
    }
}

} // namespace

void ShowEvCardWindow(const std::string &path, const std::string &cardholder, bool restoreFocus) {
    showPicture(cardWindow, path, quoted(cardholder, " Cardholder Graphic"), restoreFocus);
}

void ShowEvGrafWindow(const std::string &path, const std::string &stateText, bool restoreFocus) {
    showPicture(graphicWindow, path, quoted(stateText, " Event Graphic"), restoreFocus);
}

// Unlike the pictures, this window takes the keyboard, so the operator can scroll the text
// straight away.
void ShowEvInstWindow(const std::string &path, const std::string &stateText) {
    if (!instructionsWindow) {
        instructionsWindow = new EvInstWindow;
        instructionsWindow->create();
        instructionsWindow->showNormal();
    }
    EvInstWindow *window = instructionsWindow;
    window->setWindowTitle(quoted(stateText, " Event Instructions"));
    // Comes before activateWindow because ShowFile also restores a minimized window.
    window->ShowFile(path);
    window->activateWindow();
    window->Edit()->setFocus();
}

void CloseEvCardWindow() { closeAndDelete(cardWindow); }
void CloseEvGrafWindow() { closeAndDelete(graphicWindow); }

// The instructions window has no close function of its own and is closed from here. Windows that
// are not open are passed over.
void CloseEvWindows() {
    closeAndDelete(cardWindow);
    closeAndDelete(graphicWindow);
    closeAndDelete(instructionsWindow);
}

} // namespace orvessa::client
