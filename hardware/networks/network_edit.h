#pragma once
// NetworkEdit: the editor of one row of table "network" - one panel network on a serial line,
// a modem line or a TCP/IP link. It shows the name, protocol, site code, connect schedule and
// description, the line (type, COM port, baud rate, or an IP address and port) and for dial-up
// networks the time zone and dial-out string; it checks and writes the row, then keeps the
// network's "comport" row in step, carries a rename into every table that names networks
// and, when [Database Prefs] "Loop Init" asks for it, offers to re-initialise the APMs.
//
// Kind 2 is a direct network (Type "Direct"), kind 1 a dial-up one ("Dialup").
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/networks/network_form.h"
#ifndef Q_MOC_RUN
#include "custlib/pxbox.h"
#endif

#include <functional>
#include <string>

class NetworkData;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace orvessa {

class TMultiLineEdit;
class TNameEdit;
class TNumEdit;
namespace ui {
class ComboBox;
}

// The tables the Networks command opens for the run of its list and editors.
struct NetworkTables {
    pxNetwork networks;
    pxComport ports;
    pxTimeSchedule schedules;
    pxAPM apms;
};

// The door-card rebuild of one re-initialised APM, run modally over the editor. The program's
// own is the door-card update; a test may put another in its place (answers the one replaced).
using ApmCardRebuild = std::function<void(const pxAPMRecord &apm, QWidget *parent)>;
ApmCardRebuild SetApmCardRebuild(ApmCardRebuild rebuild);
// Runs the rebuild in place now.
void RebuildApmCards(const pxAPMRecord &apm, QWidget *parent);

// The IP address check: four dot-separated numbers from 0 to 255, each read as a C integer
// read reads it (letters read as 0), text after the fourth not looked at.
bool IsValidIPAddress(const std::string &address);

class NetworkEdit : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1048;
    enum Control {
        NameId = 123, ScheduleId = 109, ProtocolId = 119, SiteCodeId = 102, NoSiteCodeId = 150, VersionId = 135,
        DescriptionId = 127, TypeId = 113, ComPortId = 104, BaudRateId = 145, DigiBoardId = 106, UseTcpId = 101,
        IpAddressId = 107, PortNumberId = 105, TimeZoneLabelId = 122, TimeZoneId = 126, DialOutLabelId = 144,
        DialOutId = 155, DialupGroupId = 146
    };

    NetworkEdit(QWidget *parent, NetworkData &item, int mode, NetworkTables &tables);
    ~NetworkEdit() override;

    void SetupWindow() override;
    int CreateControls() override;
    // The lists and the form from the loaded row.
    void LoadControls() override { FillLists(); }
    int ApplyViewMode() override;
    // A new network's start values.
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override;
    int WriteRecord(int mode) override;
    int EnableControls() override {
        EnableForType();
        return 0;
    }

    void FillLists();
    void LoadDefaults();
    void EnableForType();
    void FillTypes();
    void FillComPorts();
    void FillBaudRates();
    void ProtocolChanged();
    void SiteCodeState();
    void UseTcpChanged();
    void TypeChanged();
    void GetRecord(pxNetworkRecord &row);

    // After a successful write: the rename first, then the port row. False when the rename
    // could not be carried through (all of it is undone then).
    bool AfterWrite(pxNetworkRecord &oldRow, pxNetworkRecord &newRow);
    bool RenameRipple(const pxNetworkRecord &oldRow, const pxNetworkRecord &newRow);
    void UpdateComPort(const pxNetworkRecord &oldRow, const pxNetworkRecord &newRow);
    void OfferReinitialize(const std::string &network);

    int Kind() const { return kind_; }
    const pxNetworkRecord &LoadedRow() const { return loaded_; }

protected:
    void cleanupWindow() override;

private:
    std::string Text(int id) const;
    std::string ProtocolText() const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Enable(int id, bool on);
    // The network's section of the default settings.
    std::string DefaultsSection() const;
    std::string FieldName(int field);
    bool FreeTcpPortId(std::string &id);
    void RestoreName();
    void ReportRenameFailure(const char *table);

    NetworkData &item_;
    NetworkTables &tables_;
    int kind_;
    pxNetworkRecord loaded_;
    RelatedTables related_;
    std::string name_, description_, siteCode_, phoneNumber_;

    NetworkForm form_;
};

} // namespace orvessa
