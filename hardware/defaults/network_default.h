#pragma once
// NetworkDefault: the values with which a new network of one kind starts, kept in section
// "Network - Direct Connect" (kind 2) or "Network - Dialup" (kind 1) of the INI file. It shows
// the network form in the default-settings mode: every protocol, the six baud rates, the COM
// ports of the kind and, for dial-up networks, the time zones and the dial-out string; OK
// writes every key of the section, Cancel nothing. It reads and writes no row and queues
// nothing. The description's line breaks are kept escaped in the file.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/networks/network_form.h"

namespace orvessa {

class NetworkDefault : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1048;
    enum Kind { Dialup = 1, Direct = 2 };

    // The caller's table object of "network", only handed to the base.
    NetworkDefault(QWidget *parent, pxNetwork &networks, int kind);
    ~NetworkDefault() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override { return true; }
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    void ProtocolChanged();
    int Kind() const { return kind_; }
    NetworkForm &Form() { return form_; }

private:
    std::string Section() const;
    void FillComPorts();

    int kind_;
    pxNetwork &networks_;
    pxComport ports_;
    pxTimeSchedule schedules_;
    NetworkForm form_;
};

// The Network Defaults commands: the dialog of the kind run modally over the window.
void RunNetworkDefaults(QWidget *parent, int kind);

} // namespace orvessa
