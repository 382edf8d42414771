/*
 * Turns menu picks, shortcut keys and tool bar buttons into calls of the virtual command(id), so a
 * subclass can reroute them in one place. The actions are kept in maps, by command id or by
 * combined key, and an entry must go when its action is deleted, or later lookups and enabler
 * updates would reach a dead pointer. The first showing runs create(), which sets up the frame
 * before its client, and the first accepted close runs cleanupWindow(). The MDI variant passes no
 * client to its base and asks its active child instead.
 */
#include "platform/ui/frame.h"

#include "platform/ui/bitmaps.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>

namespace orvessa::ui {

FrameWindow::FrameWindow(QWidget *parent, const std::string &title, QWidget *client)
    : QMainWindow(parent), client_(client), timers_(this) {
    setWindowTitle(QString::fromStdString(title));
    // The client may be null. Otherwise QMainWindow takes ownership of it here, and client_ stays
    // a plain pointer used for routing commands and for closing.
    if (client_)
        setCentralWidget(client_);
}

// Recurses for nested popups. Only plain items enter menuActions_, so menuAction() and
// removeMenuItem() do not find a popup by its id; when two items share an id, the map keeps the
// later one.
void FrameWindow::addMenuItems(QWidget *menu, const std::vector<MenuItem> &items) {
    for (const MenuItem &item : items) {
        if (item.text.empty()) {
            // The cast fails for the menu bar itself, so an entry without text adds nothing at the
            // top level.
            if (auto *m = qobject_cast<QMenu *>(menu))
                m->addSeparator();
            continue;
        }
        const QString text = QString::fromStdString(item.text);
        if (!item.popup.empty()) {
            auto *sub = new QMenu(text, menu);
            // The call is virtual, so opening a popup of a decorated frame refreshes its tool bar
            // buttons too.
            connect(sub, &QMenu::aboutToShow, this, [this] { updateCommandEnablers(); });
            addMenuItems(sub, item.popup);
            QAction *a = sub->menuAction();
            connect(a, &QAction::hovered, this, [this, id = item.id] { evMenuSelect(id, true); });
            menu->addAction(a);
            continue;
        }
        auto *a = new QAction(text, menu);
        a->setStatusTip(QString::fromStdString(item.hint));
        // The id is captured by value, because item refers to the caller's vector, which may be
        // gone when the action fires.
        connect(a, &QAction::triggered, this, [this, id = item.id] { command(id); });
        connect(a, &QAction::hovered, this, [this, id = item.id] { evMenuSelect(id, false); });
        menu->addAction(a);
        menuActions_[item.id] = a;
    }
}

void FrameWindow::setMenu(const std::vector<MenuItem> &menu) {
    menuBar()->clear();
    menuActions_.clear();
    addMenuItems(menuBar(), menu);
}

QAction *FrameWindow::menuAction(int id) const {
    auto it = menuActions_.find(id);
    return it == menuActions_.end() ? nullptr : it->second;
}

// Finds the menu through the action's parent, which addMenuItems() set to the menu holding the
// item.
bool FrameWindow::removeMenuItem(int id) {
    auto it = menuActions_.find(id);
    if (it == menuActions_.end())
        return false;
    QAction *action = it->second;
    menuActions_.erase(it);
    if (auto *menu = qobject_cast<QWidget *>(action->parent()))
        menu->removeAction(action);
    // Deletion waits for the event loop, so a command may remove the very item whose triggered
    // signal is still running.
    action->deleteLater();
    return true;
}

// With three entries on the bar, positions 0 to 2 are accepted. An entry that is a plain item has
// no popup and also gives nullptr.
QMenu *FrameWindow::popupMenu(int popupPosition) const {
    const QList<QAction *> bar = menuBar()->actions();
    if (popupPosition < 0 || popupPosition >= bar.size())
        return nullptr;
    return bar[popupPosition]->menu();
}

bool FrameWindow::appendMenuItem(int popupPosition, const MenuItem &item) {
    QMenu *popup = popupMenu(popupPosition);
    if (!popup)
        return false;
    addMenuItems(popup, {item});
    return true;
}

void FrameWindow::setAccelerators(const std::vector<Accelerator> &table) {
    for (auto &[key, action] : accelerators_) {
        // The old action leaves the frame at once because deleteLater() only acts later; until
        // then its shortcut would compete with a new one on the same key.
        removeAction(action);
        action->deleteLater();
    }
    accelerators_.clear();
    for (const Accelerator &entry : table) {
        auto *action = new QAction(this);
        action->setShortcut(QKeySequence(entry.key));
        action->setShortcutContext(Qt::WindowShortcut);
        // acceleratorCommand() reads the id back from here.
        action->setData(entry.id);
        connect(action, &QAction::triggered, this, [this, id = entry.id] { command(id); });
        addAction(action);
        accelerators_[entry.key.toCombined()] = action;
    }
}

int FrameWindow::acceleratorCommand(QKeyCombination key) const {
    auto it = accelerators_.find(key.toCombined());
    return it == accelerators_.end() ? 0 : it->second->data().toInt();
}

void FrameWindow::updateCommandEnablers() {
    auto *w = qobject_cast<Window *>(client_);
    if (!w)
        return;
    for (const auto &[id, action] : menuActions_)
        if (w->hasEnabler(id))
            action->setEnabled(w->commandEnabled(id));
}

void FrameWindow::create() {
    if (created_)
        return;
    // Set before setupWindow(), so a nested call, for instance from a show inside the setup,
    // returns at once instead of starting over.
    created_ = true;
    setupWindow();
    if (auto *w = qobject_cast<Window *>(client_))
        w->create();
}

// A command the client's enabler holds back does nothing, and the frame's own entry does not
// run in its place.
bool FrameWindow::command(int id) {
    auto *w = qobject_cast<Window *>(client_);
    if (w && !w->commandEnabled(id))
        return true;
    if (w && w->command(id))
        return true;
    return commands_.dispatch(id);
}

bool FrameWindow::canClose() {
    // The client's own close check runs through its close event.
    return client_ ? client_->close() : true;
}

void FrameWindow::showEvent(QShowEvent *event) {
    create();
    QMainWindow::showEvent(event);
}

// A refused close leaves cleanedUp_ unset, so cleanup waits for a close that goes through. The
// flag is not reset, so closing a frame that was shown again does not repeat it.
void FrameWindow::closeEvent(QCloseEvent *event) {
    if (!canClose()) {
        event->ignore();
        return;
    }
    if (!cleanedUp_) {
        cleanedUp_ = true;
        cleanupWindow();
    }
    event->accept();
}

void FrameWindow::timerEvent(QTimerEvent *event) {
    // A negative id means the timer is not in timers_, and the event goes on to Qt's own handling.
    const int id = timers_.idFor(event->timerId());
    if (id >= 0)
        evTimer(id);
    else
        QMainWindow::timerEvent(event);
}

DecoratedFrame::DecoratedFrame(QWidget *parent, const std::string &title, QWidget *client)
    : FrameWindow(parent, title, client) {
    message_ = new QLabel;
    message_->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(message_, 1);
    // Menu and gadget hints show over the message part while the cursor is on them.
    statusBar()->setSizeGripEnabled(false);
}

QToolBar *DecoratedFrame::insertToolBar(const std::vector<Gadget> &gadgets, int iconSize, BarEdge edge,
                                        int separatorWidth) {
    // A reference to the member itself, so the bar made below is stored in toolBar_ or bottomBar_.
    // A second call for the same edge appends to the existing bar, and its iconSize applies to the
    // earlier buttons as well.
    QToolBar *&bar = edge == BarEdge::Top ? toolBar_ : bottomBar_;
    if (!bar) {
        bar = new QToolBar(edge == BarEdge::Top ? QStringLiteral("Tools") : QStringLiteral("Bottom Tools"), this);
        addToolBar(edge == BarEdge::Top ? Qt::TopToolBarArea : Qt::BottomToolBarArea, bar);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
    }
    bar->setIconSize(QSize(iconSize, iconSize));
    for (const Gadget &g : gadgets) {
        if (g.kind == Gadget::Button) {
            bar->addAction(makeButton(bar, g));
        } else if (separatorWidth > 0) {
            auto *space = new QWidget(bar);
            space->setFixedWidth(separatorWidth);
            bar->addWidget(space);
        } else {
            bar->addSeparator();
        }
    }
    return bar;
}

QAction *DecoratedFrame::makeButton(QToolBar *bar, const Gadget &g) {
    const QString hint = QString::fromStdString(g.hint);
    auto *a = new QAction(QIcon(loadBitmap(g.bitmapId)), hint, bar);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setProperty("orvessaBitmap", g.bitmapId);
    connect(a, &QAction::triggered, this, [this, id = g.id] { command(id); });
    gadgetActions_[g.id] = a;
    return a;
}

// Positions count separators and spacers too: in a bar of button, separator, button, the second
// button is at 2. A null bar counts as empty, so any position fails.
bool DecoratedFrame::replaceGadget(QToolBar *bar, int position, const Gadget &gadget) {
    const QList<QAction *> actions = bar ? bar->actions() : QList<QAction *>();
    if (position < 0 || position >= actions.size() || gadget.kind != Gadget::Button)
        return false;
    QAction *old = actions[position];
    QAction *button = makeButton(bar, gadget);
    // The new button goes in first, since the old action marks the place.
    bar->insertAction(old, button);
    bar->removeAction(old);
    // Drops the old button's id, which would otherwise lead to a deleted action. If both share an
    // id, makeButton() has already pointed that entry at the new button, and the loop leaves it
    // alone.
    for (auto it = gadgetActions_.begin(); it != gadgetActions_.end();) {
        if (it->second == old)
            it = gadgetActions_.erase(it);
        else
            ++it;
    }
    gadgetActions_[gadget.id] = button;
    old->deleteLater();
    return true;
}

void DecoratedFrame::updateCommandEnablers() {
    FrameWindow::updateCommandEnablers();
    auto *w = qobject_cast<Window *>(clientWindow());
    if (!w)
        return;
    for (const auto &[id, action] : gadgetActions_)
        if (w->hasEnabler(id))
            action->setEnabled(w->commandEnabled(id));
}

QAction *DecoratedFrame::gadgetAction(int id) const {
    auto it = gadgetActions_.find(id);
    return it == gadgetActions_.end() ? nullptr : it->second;
}

void DecoratedFrame::setStatusText(const std::string &text) { message_->setText(QString::fromStdString(text)); }

std::string DecoratedFrame::statusText() const { return message_->text().toStdString(); }

void DecoratedFrame::addStatusGadget(int id, int widthInChars) {
    auto *label = new QLabel;
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // With an average character width of 7 pixels, 10 characters give 7 * 10 + 8 = 78; the 8
    // matches the two side margins of 4. It is a minimum, so longer text can widen the field.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * widthInChars + 8);
    label->setContentsMargins(4, 0, 4, 0);
    statusBar()->addPermanentWidget(label);
    statusGadgets_[id] = label;
}

// An id that was not added is ignored.
void DecoratedFrame::setStatusGadgetText(int id, const std::string &text) {
    if (auto it = statusGadgets_.find(id); it != statusGadgets_.end())
        it->second->setText(QString::fromStdString(text));
}

MdiFrame::MdiFrame(QWidget *parent, const std::string &title)
    : DecoratedFrame(parent, title, nullptr), area_(new QMdiArea) {
    setCentralWidget(area_);
    respondCommand(CmdCascadeChildren, [this] { area_->cascadeSubWindows(); });
    respondCommand(CmdTileChildren, [this] { area_->tileSubWindows(); });
    respondCommand(CmdTileChildrenHorizontal, [this] { area_->tileSubWindows(); });
    respondCommand(CmdArrangeIcons, [this] { area_->tileSubWindows(); });
    respondCommand(CmdCloseChildren, [this] { area_->closeAllSubWindows(); });
}

QMdiSubWindow *MdiFrame::addChild(QWidget *child) {
    QMdiSubWindow *sub = area_->addSubWindow(child);
    // Closing the window deletes it together with the child, so callers must not keep using either
    // pointer afterwards.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    return sub;
}

bool MdiFrame::command(int id) {
    if (auto *w = qobject_cast<Window *>(activeChild()); w && w->command(id))
        return true;
    return DecoratedFrame::command(id);
}

QWidget *MdiFrame::activeChild() const {
    QMdiSubWindow *sub = area_->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// Hides QObject::children(): on an MdiFrame this name gives the widgets inside the sub-windows, in
// the order they were created.
std::vector<QWidget *> MdiFrame::children() const {
    std::vector<QWidget *> out;
    for (QMdiSubWindow *sub : area_->subWindowList())
        out.push_back(sub->widget());
    return out;
}

} // namespace orvessa::ui
