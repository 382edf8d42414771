#pragma once
// ConnectToNetworkDialog: the panel networks of table "network", offline ("In Use" "N") and
// connected ("Y"), each list with the type of its selected network, and the operator's connect
// and disconnect of one. Modal; the lists are read again whenever the I/O server's
// "ChangeOfState" names a network.
#include "client/commands/command_dialog.h"
#include "client/commands/state_change_link.h"
#include "common/pxtables/pxtables.h"
#include "custlib/pxbox.h"
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {
class TDrawableButton;
}

namespace orvessa::client {

// Dialog resource and controls.
inline constexpr int ConnectNetworkDialogId = 102;
inline constexpr int OfflineListId = 15, ConnectedListId = 14, OfflineTypeId = 17, ConnectedTypeId = 16,
                     ConnectButtonId = 12, DisconnectButtonId = 13, OfflineTypeGroupId = 101,
                     ConnectedTypeGroupId = 102;
// Command codes of a network's connect and disconnect.
inline constexpr std::uint16_t CodeConnect = 20, CodeDisconnect = 21;

class ConnectToNetworkDialog : public ui::Dialog {
    Q_OBJECT
public:
    ConnectToNetworkDialog(QWidget *parent, CommandLink link);

    // In slot order.
    virtual void Refill();
    virtual void UpdateControls();

    void ConnectNetwork();
    void DisconnectNetwork();
    // The advised text of a state change.
    void OnStateChange(const std::string &text);

protected:
    void setupWindow() override;
    bool canClose() override;
    void cleanupWindow() override;
    bool event(QEvent *event) override;

private:
    bool MayConnect() const;
    // One side: its list, its type, its button; answers the selected name ("" for none).
    std::string UpdateSide(TpxBox<ui::ListBox> *list, int typeId, int buttonId);
    void Send(std::uint16_t code, const std::string &network);
    bool PortIsActive(const std::string &network);

    CommandLink link_;
    pxNetwork networks_;
    TpxBox<ui::ListBox> *offline_ = nullptr;
    TpxBox<ui::ListBox> *connected_ = nullptr;
    TDrawableButton *connect_ = nullptr;
    TDrawableButton *disconnect_ = nullptr;
    StateChangeLink stateLink_;
    std::string offlineName_;
    std::string connectedName_;
};

// Main-window command 130: runs the dialog; answers its close code.
int RunConnectToNetworkDialog(QWidget *parent, const CommandLink &link);

} // namespace orvessa::client
