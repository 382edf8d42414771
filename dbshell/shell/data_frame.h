#pragma once
// DataFrame: the configuration program's decorated main frame around its DataWindow. Other
// programs find it by the program's window class ("Hardware Class", "Mervane Class"); F1 on a
// menu item opens the item's help context; WM_USER+11 links the operator again once a
// commander station has appeared.
#include "custlib/access_frame.h"

namespace orvessa {

class DataWindow;

class DataFrame : public TAccessFrame {
    Q_OBJECT
public:
    static constexpr std::uint32_t MsgReconnectOperator = 0x0400 + 11;
    // The hardware-setup program's help property.
    static constexpr const char *HelpPropertyName = "TarvikHelp";

    explicit DataFrame(DataWindow *client);

    static const char *GetClassName();
    DataWindow *Client() const;
    // The help context F1 on a menu opens now (0: none).
    std::uint16_t MenuHelpId() const { return menuHelpId_; }

    void EvMenuSelect(int itemId, bool popup) override;
    void EvReconnectOperator();

protected:
    void setupWindow() override;
    bool event(QEvent *event) override;
};

} // namespace orvessa
