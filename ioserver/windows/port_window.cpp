/*
 * Hosts one port in a window of its own and keeps it working: each tick event makes the port do
 * its pending work. If the port is a network, a NetworkWindow fills the client area and supplies
 * the title; a Velcor port sets the title through a listener, and other ports keep their name as
 * title. System menu choices arrive at command(), which toggles the debug window or changes the
 * list type. The window owns both view and port, and the order in which they are destroyed
 * matters.
 */
#include "ioserver/windows/port_window.h"

#include "ioserver/windows/debug_window.h"
#include "ioserver/networks/network.h"
#include "ioserver/windows/network_window.h"
#include "ioserver/app/messages.h"
#include "ioserver/panels/velcor_panel.h"

#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace orvessa {

namespace {

// A panel with a line running from it: the direct line's picture; with a handset for a modem.
QPixmap drawPortPicture(int size, bool modem) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 16 by 16 grid: at size 32 a unit is 2 pixels, so the 9 by 12
    // panel covers 18 by 24.
    const qreal unit = size / 16.0;
    p.setPen(QPen(Qt::black, unit));
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRoundedRect(QRectF(unit, unit, 9 * unit, 12 * unit), unit, unit);
    p.setBrush(QColor(0x00, 0x80, 0x00));
    p.drawEllipse(QRectF(3 * unit, 3 * unit, 2 * unit, 2 * unit));
    p.drawLine(QPointF(10 * unit, 8 * unit), QPointF(15 * unit, 8 * unit));
    if (modem) {
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(11 * unit, 10 * unit, 4 * unit, 5 * unit), unit, unit);
    }
    return pixmap;
}

QIcon drawnIcon(bool modem) {
    QIcon icon;
    // Each size is drawn on its own, so neither has to be scaled from the other.
    for (int size : {16, 32})
        icon.addPixmap(drawPortPicture(size, modem));
    return icon;
}

} // namespace

QIcon PortIcon(int kind) {
    const std::string name = PortIconName(kind);
    if (name.empty())
        return {};
    // Every name but "modem0" gets the direct line's picture.
    return drawnIcon(name == "modem0");
}

QIcon ServerIcon() { return drawnIcon(false); }

PortWindow::PortWindow(std::unique_ptr<IOPort> port, QWidget *parent)
    : ui::Window(parent), port_(std::move(port)) {
    setWindowTitle(QString::fromStdString(port_->portName()));
    setWindowIcon(PortIcon(port_->kind()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (IONetwork *net = network()) {
        view_ = new NetworkWindow(*net, this);
        layout->addWidget(view_);
        // The network writes its caption into its view; the port window carries it.
        setWindowTitle(view_->windowTitle());
        // The view set its title in its constructor, before this connection existed, so the title
        // is copied once above and followed from here on.
        connect(view_, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    } else if (auto *velcor = dynamic_cast<VelcorPanel *>(port_.get())) {
        // A "Velcor" line shows its call's state as its caption.
        velcor->AddCaptionListener(
            [this](const std::string &caption) { setWindowTitle(QString::fromStdString(caption)); });
    }
}

// The view's destructor removes its listener from the network and its model clears the list's
// callbacks, so the network must still exist. Left to Qt, the child view would be deleted only
// after port_ was gone.
PortWindow::~PortWindow() {
    delete view_;
    view_ = nullptr;
    port_.reset();
}

IONetwork *PortWindow::network() const { return dynamic_cast<IONetwork *>(port_.get()); }

bool PortWindow::CanClose() {
    IONetwork *net = network();
    // Ports that are not networks may close at any time.
    return net ? net->CanClose() : true;
}

bool PortWindow::event(QEvent *event) {
    // Ticks are used up here; all other events go to the base window.
    if (event->type() == PortTickEvent::eventType()) {
        port_->Service();
        return true;
    }
    return ui::Window::event(event);
}

void PortWindow::AddSystemMenuItems(QMenu &systemMenu) {
    systemMenu.addSeparator();
    QAction *display = systemMenu.addAction(QStringLiteral("&Display Window"));
    connect(display, &QAction::triggered, this, [this] { command(kDisplayWindow); });
    static const char *const kViews[] = {"Lar&ge Icons", "S&mall Icons", "&List", "&Detail"};
    // The ids 1200 to 1203 run in the order of kViews, so id 1202 takes entry 2, "&List".
    for (int id = kLargeIcons; id <= kDetail; ++id) {
        QAction *view = systemMenu.addAction(QString::fromLatin1(kViews[id - kLargeIcons]));
        connect(view, &QAction::triggered, this, [this, id] { command(id); });
    }
}

bool PortWindow::command(int id) {
    if (id == kDisplayWindow) {
        IODebugWindow::Toggle(port_.get(), window());
        return true;
    }
    if (id >= kLargeIcons && id <= kDetail) {
        // The offset from kLargeIcons is the list type itself: 1203 gives 3, the detailed table.
        setListType(id - kLargeIcons);
        return true;
    }
    // The network's own menus run from its view; the frame's commands are not the port's.
    return ui::Window::command(id);
}

void PortWindow::setListType(int type) {
    if (IONetwork *net = network()) {
        // Choosing the type already shown runs no command. The sum needs the network's four view
        // commands to be numbered in the same order as the types.
        if (net->listType() != type)
            net->RunCommand(IONetwork::CM_LARGE_ICONS + type);
        return;
    }
    port_->setListType(type);
}

} // namespace orvessa
