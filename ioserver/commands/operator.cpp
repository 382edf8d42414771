// The operator link to the commander station (service "Commander", topic "Operator"): who is
// logged on, with which privileges; and the menu items that depend on them.
#include "common/dde/dde_conversation.h"
#include "common/nstring.h"
#include "custlib/about_dialog.h"
#include "custlib/general_options.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/windows/port_window.h"
#include "ioserver/app/messages.h"

#include <QAction>

#include <cctype>
#include <cstdlib>

namespace orvessa {

void IOServerWindow::ConnectOperatorLink() {
    if (!operatorLink_ || operatorLink_->IsConnected())
        return;
    // The link's calls wait for the station's answers while the event loop runs on; a close
    // that arrives meanwhile is held until they are done.
    operatorLinkBusy_ = true;
    if (operatorLink_->Connect("Commander", "Operator")) {
        nstring mask;
        if (operatorLink_->IsConnected() && operatorLink_->Request("Privilege Mask", mask))
            privilegeMask_ = std::strtol(mask.Text(), nullptr, 10);
        // An operator logged on before this server started is told by no advise.
        nstring user;
        if (operatorLink_->IsConnected() && operatorLink_->Request("UserId", user))
            SetOperator(std::string(user.Text()));
        nstring started;
        if (operatorLink_->IsConnected())
            operatorLink_->Request("IOServer Started", started);
        if (operatorLink_->IsConnected())
            operatorLink_->Advise("Privilege Mask", true, false);
        if (operatorLink_->IsConnected())
            operatorLink_->Advise("UserId", true, false);
        std::fprintf(stderr, "IOServer: operator link to Commander up, privilege mask %ld\n", privilegeMask_);
    }
    finishOperatorLinkCall();
}

bool IOServerWindow::OperatorLinkUp() const { return operatorLink_ && operatorLink_->IsConnected(); }

void IOServerWindow::finishOperatorLinkCall() {
    operatorLinkBusy_ = false;
    EvInitMenu();
    if (closeAfterOperatorLink_) {
        closeAfterOperatorLink_ = false;
        PostMessage(WM_CLOSE_MESSAGE);
    }
}

void IOServerWindow::SetOperator(const std::optional<std::string> &text) {
    if (!text)
        return; // a warm notice carries no text
    if (!text->empty() && std::isdigit(static_cast<unsigned char>((*text)[0]))) {
        privilegeMask_ = std::strtol(text->c_str(), nullptr, 10);
        EvInitMenu();
        return;
    }
    if (*text == operatorName_)
        return;
    operatorName_ = *text;
    TGeneralOptions *options = ProgramOptions();
    if (!options)
        return;
    writeGeometry(); // under the operator who was logged on
    options->SetOperator(operatorName_.empty() ? nullptr : operatorName_.c_str());
    if (!operatorName_.empty()) {
        applyOperatorGeometry();
        EvInitMenu();
    }
    std::fprintf(stderr, "IOServer: operator %s\n", operatorName_.empty() ? "(none)" : operatorName_.c_str());
}

bool IOServerWindow::CommandEnabled(int id) const {
    switch (id) {
    case CM_DIAGNOSTICS: return (privilegeMask_ & kDiagnosticsPrivileges) != 0;
    case CM_CLOSE_SERVER: return debugMode_;
    case CM_DISPLAY_WINDOW: {
        auto *port = qobject_cast<PortWindow *>(activeChild());
        return !(port && port->port().trafficWindow());
    }
    default: return true;
    }
}

bool IOServerWindow::command(int id) {
    if (!CommandEnabled(id))
        return true; // a grayed command does nothing
    return ui::MdiFrame::command(id);
}

void IOServerWindow::EvInitMenu() {
    for (int id : {CM_DISPLAY_WINDOW, CM_CLOSE_SERVER})
        if (QAction *item = menuAction(id))
            item->setEnabled(CommandEnabled(id));
}

void IOServerWindow::CmAbout() {
    AboutDialog about(this);
    about.exec();
}

} // namespace orvessa
