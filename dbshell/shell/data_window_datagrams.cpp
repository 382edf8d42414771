// DataWindow: the command sender's datagrams in TCP/IP mode. The socket sends from a free port
// of its own: on the I/O server's computer a socket bound to the command port would take it
// from the server. Host names are looked up before the datagram goes, so every send knows
// whether it left; the queue tries a command that did not leave again each tick, and an
// outage is shown once, not once a tick.
#include "dbshell/shell/data_window.h"

#include "common/ioserver_link.h"
#include "platform/ipc/datagram.h"
#include "platform/ui/message_box.h"

#include <cstdio>

namespace orvessa {

void DataWindow::OpenDatagramSocket() {
    if (!datagrams_)
        datagrams_ = std::make_unique<ipc::DatagramSocket>();
    if (datagrams_->isBound() || datagrams_->bindForSending())
        return;
    // The system binds a port at the first send; later sends are tried all the same.
    std::fprintf(stderr, "orvessa: %s\n", datagrams_->lastError().text.c_str());
    ui::messageBox(this, "Error on BindSocket()\n\n" + datagrams_->lastError().text, "Error", ui::BoxOk);
}

bool DataWindow::SendDatagram(const char *text, const char *host) {
    if (!datagrams_)
        datagrams_ = std::make_unique<ipc::DatagramSocket>();
    IOServerSendFailure failure;
    if (SendToIOServerThrough(*datagrams_, text, host, &failure)) {
        datagramOutage_ = false;
        return true;
    }
    if (!datagramOutage_) {
        datagramOutage_ = true;
        std::fprintf(stderr, "orvessa: %s\n", failure.detail.c_str());
        ui::messageBox(this, failure.text, failure.caption, ui::BoxOk);
    }
    return false;
}

quint16 DataWindow::DatagramPort() const { return datagrams_ ? datagrams_->localPort() : 0; }

} // namespace orvessa
