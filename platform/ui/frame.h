#pragma once
// Frame windows: a main frame around a client window with a menu and an accelerator table;
// the decorated frame adds a tool bar of gadgets and a status bar; the MDI frame holds child
// windows. Commands from menus, keys and gadgets go to the client window's response table
// first, then to the frame's own; the client's command enablers grey the items and buttons.
#include "platform/ui/window.h"

#include <QMainWindow>
#include <string>
#include <utility>
#include <vector>

class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QToolBar;
class QLabel;

namespace orvessa::ui {

struct MenuItem {
    MenuItem(int id_ = 0, std::string text_ = {}, std::vector<MenuItem> popup_ = {}, std::string hint_ = {})
        : id(id_), text(std::move(text_)), popup(std::move(popup_)), hint(std::move(hint_)) {}

    int id = 0;              // command id; 0 with empty text is a separator
    std::string text;        // "&File", "E&xit\tAlt+F4"
    std::vector<MenuItem> popup;
    std::string hint;        // shown in the status bar while the item is under the cursor
};

struct Gadget {
    enum Kind { Button, Separator };
    Gadget(Kind kind_ = Separator, int id_ = 0, int bitmapId_ = 0, std::string hint_ = {})
        : kind(kind_), id(id_), bitmapId(bitmapId_), hint(std::move(hint_)) {}

    Kind kind = Button;
    int id = 0;              // command id
    int bitmapId = 0;        // picture of the button (bitmap resource)
    std::string hint;        // tool tip and status bar text
};

// One entry of an accelerator table: a key combination (Qt::Key_F9, Qt::ALT | Qt::Key_X) and
// the command it runs.
struct Accelerator {
    QKeyCombination key;
    int id = 0;
};

class FrameWindow : public QMainWindow {
    Q_OBJECT
public:
    FrameWindow(QWidget *parent, const std::string &title, QWidget *client);

    QWidget *clientWindow() const { return client_; }
    void setMenu(const std::vector<MenuItem> &menu);
    // The action of a menu command (tests trigger it), or nullptr.
    QAction *menuAction(int id) const;
    // Takes the command's item out of its menu; false when the menu has none.
    bool removeMenuItem(int id);
    // Adds an item at the end of the popup at that position of the menu bar (0 the first);
    // false when there is no such popup.
    bool appendMenuItem(int popupPosition, const MenuItem &item);
    // The popup at that position of the menu bar, or nullptr.
    QMenu *popupMenu(int popupPosition) const;
    // The keys run their commands while the frame is the active window (a modal dialog holds
    // them back); a later table replaces the earlier.
    void setAccelerators(const std::vector<Accelerator> &table);
    // The command the key combination runs, or 0.
    int acceleratorCommand(QKeyCombination key) const;
    // Greys or enables each menu item whose command has an enabler in the client window; a
    // pop-up does it again as it opens.
    virtual void updateCommandEnablers();

    void create();
    bool isCreated() const { return created_; }

    void respondCommand(int id, std::function<void()> handler) { commands_.add(id, std::move(handler)); }
    // The client window answers first, then the frame's own table; false when nobody did.
    virtual bool command(int id);

    bool setTimer(int id, int milliseconds) { return timers_.set(id, milliseconds); }
    void killTimer(int id) { timers_.kill(id); }
    bool timerRunning(int id) const { return timers_.running(id); }

protected:
    virtual void setupWindow() {}
    virtual void cleanupWindow() {}
    virtual bool canClose();
    virtual void evTimer(int /*id*/) {}
    // A menu item came under the cursor (popup: it opens a submenu).
    virtual void evMenuSelect(int /*id*/, bool /*popup*/) {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void addMenuItems(QWidget *menu, const std::vector<MenuItem> &items);

    QWidget *client_;
    CommandTable commands_;
    TimerTable timers_;
    std::map<int, QAction *> menuActions_;
    std::map<int, QAction *> accelerators_; // by the combined key
    bool created_ = false;
    bool cleanedUp_ = false;
};

class DecoratedFrame : public FrameWindow {
    Q_OBJECT
public:
    DecoratedFrame(QWidget *parent, const std::string &title, QWidget *client);

    enum class BarEdge { Top, Bottom };

    // The tool bar along the top (or the bottom), built from gadgets; pictures at iconSize
    // pixels. Separators are etched lines, or blank space of separatorWidth pixels when given.
    QToolBar *insertToolBar(const std::vector<Gadget> &gadgets, int iconSize = 20, BarEdge edge = BarEdge::Top,
                            int separatorWidth = 0);
    QToolBar *toolBar() const { return toolBar_; }
    QToolBar *bottomToolBar() const { return bottomBar_; }
    // The button of that command on either bar (the latest made), or nullptr.
    QAction *gadgetAction(int id) const;
    // The menu items and the buttons.
    void updateCommandEnablers() override;
    // Puts a button in place of the gadget at position (0 the first) of the bar; false when
    // the bar has no such position.
    bool replaceGadget(QToolBar *bar, int position, const Gadget &gadget);

    // The message part of the status bar (hints, progress texts).
    void setStatusText(const std::string &text);
    std::string statusText() const;
    // A fixed text field at the right of the status bar, addressed by id.
    void addStatusGadget(int id, int widthInChars);
    void setStatusGadgetText(int id, const std::string &text);

private:
    QAction *makeButton(QToolBar *bar, const Gadget &gadget);

    QToolBar *toolBar_ = nullptr;
    QToolBar *bottomBar_ = nullptr;
    QLabel *message_ = nullptr;
    std::map<int, QAction *> gadgetActions_;
    std::map<int, QLabel *> statusGadgets_;
};

// Command ids of the MDI window commands, as the suite's menus use them.
inline constexpr int CmdCascadeChildren = 24361;
inline constexpr int CmdTileChildren = 24362;
inline constexpr int CmdTileChildrenHorizontal = 24363;
inline constexpr int CmdArrangeIcons = 24364;
inline constexpr int CmdCloseChildren = 24365;

class MdiFrame : public DecoratedFrame {
    Q_OBJECT
public:
    MdiFrame(QWidget *parent, const std::string &title);

    QMdiArea *mdiArea() const { return area_; }
    // Shows a child window in the frame; the frame owns it from then on.
    QMdiSubWindow *addChild(QWidget *child);
    QWidget *activeChild() const;
    // The active child answers first, then the frame.
    bool command(int id) override;
    std::vector<QWidget *> children() const;

private:
    QMdiArea *area_;
};

} // namespace orvessa::ui
