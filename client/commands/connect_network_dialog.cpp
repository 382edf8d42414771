/*
 * Splits the networks of one table into an offline and a connected list and sends the connect or
 * disconnect of the selected one to the I/O server. Refill loads both lists by the "In Use" column
 * and ends in UpdateControls, which shows the selected network's type, sets the buttons and saves
 * the two selected names. A button or a double click then sends the saved name, so the commands
 * depend on UpdateControls having run since the selection changed. Neither command writes the
 * table here: the lists catch up when a state change names a network and OnStateChange calls
 * Refill.
 */
#include "client/commands/connect_network_dialog.h"

#include "client/shell/privileges.h"
#include "common/iodispatch.h"
#include "custlib/access_frame.h"
#include "custlib/drawable_button.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <mutex>

namespace orvessa::client {

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr int NetworkNameSize = 31; // a network's name: at most 30 characters
constexpr int TypeTextLimit = 10;
constexpr int ListWidth = 220, ListHeight = 120;
constexpr int LabelWidth = 140; // both lists start at one place, the type boxes between them
constexpr const char *HelpProperty = "BravocHelp";

// The call_once keeps it to one registration however often the dialog is opened. The constructor
// calls this in a comma expression within the base class argument, so the resource exists before
// ui::Dialog receives its id.
void registerResource() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerDialogResource(
            {ConnectNetworkDialogId,
             "Connect to Network",
             {
                 {IdNone, ControlKind::Label, "Offline Networks", ui::StyleNone, 0, LabelWidth},
                 {OfflineListId, ControlKind::ListBox, "", ui::StyleNone, 0, ListWidth, ListHeight},
                 {OfflineTypeGroupId, ControlKind::GroupBox, "Type"},
                 {OfflineTypeId, ControlKind::Text, "Direct", ui::StyleNone, TypeTextLimit},
                 {IdNone, ControlKind::EndGroup},
                 {IdNone, ControlKind::Label, "Connected Networks", ui::StyleNone, 0, LabelWidth},
                 {ConnectedListId, ControlKind::ListBox, "", ui::StyleNone, 0, ListWidth, ListHeight},
                 {ConnectedTypeGroupId, ControlKind::GroupBox, "Type"},
                 {ConnectedTypeId, ControlKind::Text, "Direct", ui::StyleNone, TypeTextLimit},
                 {IdNone, ControlKind::EndGroup},
                 {ConnectButtonId, ControlKind::PushButton, "&Connect"},
                 {DisconnectButtonId, ControlKind::PushButton, "&Disconnect"},
                 {ui::IdOk, ControlKind::DefaultButton, "&OK"},
             }});
    });
}

// GetSelString fills the buffer and answers a length; the resize cuts off the unused zeros, so
// "North" comes back as 5 characters and not 31. A length of zero or less gives "", which the
// callers take as no selection.
std::string selectedName(const ui::ListBox *list) {
    std::string text(NetworkNameSize, '\0');
    const int length = list->GetSelString(text.data(), NetworkNameSize);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

} // namespace

ConnectToNetworkDialog::ConnectToNetworkDialog(QWidget *parent, CommandLink link)
    : ui::Dialog(parent, (registerResource(), ConnectNetworkDialogId)), link_(std::move(link)) {
    offline_ = new TpxBox<ui::ListBox>(this, OfflineListId, networks_);
    connected_ = new TpxBox<ui::ListBox>(this, ConnectedListId, networks_);
    connect_ = new TDrawableButton(this, ConnectButtonId);
    disconnect_ = new TDrawableButton(this, DisconnectButtonId);
    respond(ConnectedListId, ui::Notify::SelectionChanged, [this] { UpdateControls(); });
    respond(ConnectedListId, ui::Notify::DoubleClicked, [this] { DisconnectNetwork(); });
    respond(OfflineListId, ui::Notify::SelectionChanged, [this] { UpdateControls(); });
    respond(OfflineListId, ui::Notify::DoubleClicked, [this] { ConnectNetwork(); });
    respond(ConnectButtonId, ui::Notify::Clicked, [this] { ConnectNetwork(); });
    respond(DisconnectButtonId, ui::Notify::Clicked, [this] { DisconnectNetwork(); });
}

void ConnectToNetworkDialog::setupWindow() {
    ui::Dialog::setupWindow();
    Refill();
    stateLink_.Open(this); // the I/O server tells of a network's change by the network's name
}

void ConnectToNetworkDialog::Refill() {
    const int name = pxNetworkRecord::Index("Name"), inUse = pxNetworkRecord::Index("In Use");
    offline_->ClearList();
    connected_->ClearList();
    offline_->FillFieldWhere(name, inUse, "N");
    connected_->FillFieldWhere(name, inUse, "Y");
    // Has to come last: the names saved from the old lists must be replaced by what the refilled
    // lists have selected.
    UpdateControls();
}

// Asks the link at the time of the call, so a logoff while the dialog is open counts at once. A
// missing mask callback gives mask 0 and a missing user callback counts as logged off; either one
// answers false.
bool ConnectToNetworkDialog::MayConnect() const {
    const std::int32_t mask = link_.privilegeMask ? link_.privilegeMask() : 0;
    const bool loggedOn = link_.userId && !link_.userId().empty();
    return loggedOn && (static_cast<std::uint32_t>(mask) & PrivConnectNetworks) != 0;
}

std::string ConnectToNetworkDialog::UpdateSide(TpxBox<ui::ListBox> *list, int typeId, int buttonId) {
    std::string name;
    std::string type;
    if (list->GetCount() > 0)
        name = selectedName(list);
    if (!name.empty()) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        // A name without a row leaves the type empty, which also wipes the type shown for the
        // previous selection.
        if (networks_.Find(row))
            type = row.Text("Type");
        control(buttonId)->setFocus();
    }
    control<QLabel>(typeId)->setText(QString::fromStdString(type));
    const bool on = MayConnect() && !name.empty();
    control(buttonId)->setEnabled(on);
    list->setEnabled(on);
    return name;
}

// A side without a selection forgets its name, so no later press acts on a network the
// operator no longer sees chosen.
void ConnectToNetworkDialog::UpdateControls() {
    // The offline side runs second, so with a selection in both lists the Connect button is the
    // last to ask for the focus.
    connectedName_ = UpdateSide(connected_, ConnectedTypeId, DisconnectButtonId);
    offlineName_ = UpdateSide(offline_, OfflineTypeId, ConnectButtonId);
}

// Looks up the network's own port first, then a row with the same "Comm Port" that is in use. If
// "North" is offline on port 3 and "South" is connected on port 3, "North" answers true. A network
// that is not found answers false.
bool ConnectToNetworkDialog::PortIsActive(const std::string &network) {
    pxNetworkRecord row;
    row.SetText("Name", network);
    if (!networks_.Find(row))
        return false;
    pxNetworkRecord active;
    return networks_.FindWhere(active, {{pxNetworkRecord::Index("Comm Port"), row.Text("Comm Port")},
                                        {pxNetworkRecord::Index("In Use"), "Y"}});
}

void ConnectToNetworkDialog::Send(std::uint16_t code, const std::string &network) {
    if (!link_.dispatch || network.empty())
        return;
    const std::string user = link_.userId ? link_.userId() : std::string();
    link_.dispatch->SendCommandText(code, network.c_str(), user.c_str(), 0, 0, 0);
}

void ConnectToNetworkDialog::ConnectNetwork() {
    // Tested here as well as for the button state, because a double click in the list comes
    // straight to this method.
    if (!MayConnect())
        return;
    if (PortIsActive(selectedName(offline_))) {
        ui::messageBox(this, "You cannot connect a Network to a port which is active.", "Network",
                       ui::BoxOk | ui::BoxIconInformation);
        return;
    }
    // The line goes at once, without waiting for the server. The network is not added to the
    // connected list here; it appears there with a later Refill, once its row says "Y".
    if (const int line = offline_->GetSelIndex(); line != ui::ListError)
        offline_->DeleteString(line);
    // Must come before UpdateControls, which overwrites offlineName_ with the selection left after
    // the deletion; with an empty name Send does nothing.
    Send(CodeConnect, offlineName_);
    UpdateControls();
}

void ConnectToNetworkDialog::DisconnectNetwork() {
    if (!MayConnect())
        return;
    if (const int line = connected_->GetSelIndex(); line != ui::ListError)
        connected_->DeleteString(line);
    Send(CodeDisconnect, connectedName_);
    UpdateControls();
}

// Only a network's own name says that its "In Use" may have changed.
void ConnectToNetworkDialog::OnStateChange(const std::string &text) {
    pxNetworkRecord row;
    row.SetText("Name", text);
    // The row found must carry exactly the advised text as its name, so a looser match by Find
    // causes no refill.
    if (!text.empty() && networks_.Find(row) && text == row.Text("Name"))
        Refill();
}

bool ConnectToNetworkDialog::event(QEvent *event) {
    if (StateChangeLink::Take(event, [this](const std::string &text) { OnStateChange(text); }))
        return true;
    return ui::Dialog::event(event);
}

bool ConnectToNetworkDialog::canClose() {
    SetDialogHelpProperty(this, HelpProperty, 0);
    return true;
}

// Ends the state change link that setupWindow opened.
void ConnectToNetworkDialog::cleanupWindow() { stateLink_.Drop(); }

int RunConnectToNetworkDialog(QWidget *parent, const CommandLink &link) {
    ConnectToNetworkDialog dialog(parent, link);
    return dialog.execute();
}

} // namespace orvessa::client
