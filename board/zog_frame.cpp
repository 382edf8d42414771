/*
 * Passes what happens to the main window on to the session, and carries out the sizes and
 * positions the session asks for. Qt events and menu signals arrive here and go on as session
 * calls once SetSession has been called; before that they are dropped. Changes the frame makes
 * itself run with applying_ set, which keeps them from being reported back as moves by the user.
 */
#include "board/zog_frame.h"

#include "board/zog_session.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace orvessa::zog {

ZogFrame::ZogFrame(const std::vector<ui::MenuItem> &menu)
    : ui::FrameWindow(nullptr, "Sparvel ZOG", new board::BoardView), view_(static_cast<board::BoardView *>(clientWindow())) {
    setObjectName(QStringLiteral("SPARVELZOG"));
    setMenu(menu);
    // Paints and clicks go to the view, not the frame; the filter lets eventFilter see them first.
    view_->installEventFilter(this);
    // Must follow setMenu, since it connects only the popups present at this moment.
    WatchMenus();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { ActivateApp(state == Qt::ApplicationActive); });
}

void ZogFrame::WatchMenus() {
    for (QAction *top : menuBar()->actions()) {
        // Top-level items without a popup are passed over.
        if (QMenu *popup = top->menu()) {
            connect(popup, &QMenu::aboutToShow, this, [this] {
                if (session_)
                    session_->OnInitMenu();
            });
            connect(popup, &QMenu::aboutToHide, this, [this] {
                if (session_)
                    session_->OnMenuClosed();
            });
        }
    }
}

ZogRect ZogFrame::OuterRect() const {
    const QRect r = frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

// The client area is what the menu bar leaves of the window; the view may not shrink to nothing
// with it, so the window's own size tells.
ZogRect ZogFrame::ClientOnScreen() const {
    const int menu = menuBar()->isVisible() ? menuBar()->height() : 0;
    const QPoint origin = mapToGlobal(QPoint(0, menu));
    return {origin.x(), origin.y(), width(), std::max(0, height() - menu)};
}

// A menu bar may wrap on a narrow window, so its height is asked for the given width.
int ZogFrame::MenuHeight(int clientWidth) const {
    const QMenuBar *bar = menuBar();
    return bar->hasHeightForWidth() ? bar->heightForWidth(clientWidth) : bar->sizeHint().height();
}

WindowMetrics ZogFrame::Metrics() const {
    // Before the native window exists the margins are unknown and count as zero.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const int menu = menuBar()->isVisible() ? menuBar()->height() : MenuHeight(width());
    // The bottom margin stands for the frame height and the caption is the rest of the top:
    // margins of 30 and 4 give a caption of 26.
    return {m.left(), m.bottom(), m.top() - m.bottom(), menu};
}

void ZogFrame::ApplyOuterRect(const ZogRect &outer) {
    const WindowMetrics m = Metrics();
    applying_ = true;
    move(outer.x, outer.y);
    // move() takes the outer position but resize() the size without the frame, so both frame sides
    // and the caption come off.
    resize(outer.width - 2 * m.frameWidth, outer.height - 2 * m.frameHeight - m.caption);
    applying_ = false;
}

void ZogFrame::SetClientSize(int width, int height) {
    applying_ = true;
    resize(width, height + MenuHeight(width));
    if (layout())
        layout()->activate();
    // The menu height was only a forecast. With the layout settled, the window grows or shrinks by
    // what the view misses: a view 10 lines short makes it 10 taller.
    if (view_->size() != QSize(width, height))
        resize(this->width() + width - view_->width(), this->height() + height - view_->height());
    applying_ = false;
}

void ZogFrame::SetTopmost(bool topmost) {
    // Changing the flag through the widget would hide a window already shown, so the native window
    // is used once there is one.
    if (QWindow *w = windowHandle()) {
        if (bool(w->flags() & Qt::WindowStaysOnTopHint) != topmost)
            w->setFlag(Qt::WindowStaysOnTopHint, topmost);
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    }
}

void ZogFrame::SetGrabItemText(const std::string &text) {
    QAction *item = menuAction(kCmGrab);
    if (!item)
        return;
    QMenuBar *bar = menuBar();
    bar->removeAction(item);
    item->setText(QString::fromStdString(text));
    // Listed after the removal, so inserting before rest[4] puts the item at position 4 again; a
    // shorter bar gets it at the end.
    const QList<QAction *> rest = bar->actions();
    if (rest.size() > 4)
        bar->insertAction(rest[4], item);
    else
        bar->addAction(item);
    bar->update();
}

std::string ZogFrame::GrabItemText() const {
    const QAction *item = menuAction(kCmGrab);
    return item ? item->text().toStdString() : std::string();
}

void ZogFrame::ActivateApp(bool active) {
    if (session_)
        session_->OnActivateApp(active);
}

void ZogFrame::GeometryChanged() {
    if (!applying_ && session_)
        session_->OnWindowPosChange();
}

void ZogFrame::moveEvent(QMoveEvent *event) {
    ui::FrameWindow::moveEvent(event);
    GeometryChanged();
}

void ZogFrame::resizeEvent(QResizeEvent *event) {
    ui::FrameWindow::resizeEvent(event);
    GeometryChanged();
}

void ZogFrame::showEvent(QShowEvent *event) {
    ui::FrameWindow::showEvent(event);
    if (session_)
        session_->OnShowWindow(true);
}

void ZogFrame::hideEvent(QHideEvent *event) {
    ui::FrameWindow::hideEvent(event);
    if (session_)
        session_->OnShowWindow(false);
}

void ZogFrame::changeEvent(QEvent *event) {
    ui::FrameWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && session_)
        session_->OnFocus();
    // Minimising, maximising and restoring count as geometry changes too.
    if (event->type() == QEvent::WindowStateChange)
        GeometryChanged();
}

void ZogFrame::closeEvent(QCloseEvent *event) {
    ui::FrameWindow::closeEvent(event);
    // The base class decides first; a refused close must not reach the session.
    if (event->isAccepted() && session_)
        session_->OnClose();
}

void ZogFrame::evTimer(int id) {
    if (id == kSeriesTimer && session_)
        session_->OnSeriesTimer();
}

bool ZogFrame::eventFilter(QObject *watched, QEvent *event) {
    // No return here: the view still paints itself after the session has been told.
    if (watched == view_ && event->type() == QEvent::Paint && session_)
        session_->OnPaint();
    const bool button = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (watched == view_ && button && session_ && session_->PickingKey()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A left click during a key pick goes over in screen coordinates, and a true result keeps
        // it from the view.
        if (mouse->button() == Qt::LeftButton)
            return session_->OnClientClick(mouse->globalPosition().toPoint());
    }
    return ui::FrameWindow::eventFilter(watched, event);
}

} // namespace orvessa::zog
