#pragma once
// A port's window in the I/O server's frame: the MDI child that holds one port (a network, an
// output-only port, ...). It does the port's pending work on every tick of the server's clock,
// shows a network's APM list through the network window, draws the port's icon while
// minimised, and offers "&Display Window" and the list views in its system menu.
#include "ioserver/lines/port.h"
#include "platform/ui/window.h"

#include <memory>

class QMenu;

namespace orvessa {

class IONetwork;
class NetworkWindow;

class PortWindow : public ui::Window {
    Q_OBJECT
public:
    // System menu commands.
    static constexpr int kDisplayWindow = 107;
    static constexpr int kLargeIcons = 1200; // 1200-1203: large icons, small icons, list, detail
    static constexpr int kDetail = 1203;

    explicit PortWindow(std::unique_ptr<IOPort> port, QWidget *parent = nullptr);
    // The view goes first, then the port.
    ~PortWindow() override;

    IOPort &port() const { return *port_; }
    // The port as a network, or nullptr.
    IONetwork *network() const;
    NetworkWindow *networkView() const { return view_; }

    // Asks the port whether it may close now (a network that is up starts its shut-down and
    // says no); the window itself stays.
    bool CanClose();
    // Adds a separator, "&Display Window" and the list views to the child's system menu.
    void AddSystemMenuItems(QMenu &systemMenu);
    bool command(int id) override;

protected:
    bool event(QEvent *event) override;
    bool canClose() override { return CanClose(); }

private:
    void setListType(int type);

    std::unique_ptr<IOPort> port_;
    NetworkWindow *view_ = nullptr;
};

// The picture a port of that kind shows while minimised ("aaIcon" for direct lines, "modem0"
// for dial-out lines); a null icon for the kinds without one.
QIcon PortIcon(int kind);
// The server's own picture ("aaIcon").
QIcon ServerIcon();

} // namespace orvessa
