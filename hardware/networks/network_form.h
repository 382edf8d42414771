#pragma once
// The network form of dialog 1709 apart from what an editor does with it: its controls, the
// protocol, time-zone and baud-rate lists, the version note of the protocol and the site code
// rule of the 4420k. The network editor and the network default-settings dialogs both show it.
#include "common/pxtables/pxtables.h"
#ifndef Q_MOC_RUN
#include "custlib/pxbox.h"
#endif

#include <string>

namespace orvessa {

class TMultiLineEdit;
class TNameEdit;
class TNumEdit;
namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

class NetworkForm {
public:
    static constexpr int TopBaudRate = 9600, LowestBaudRate = 300;
    static constexpr const char *OldPanelsProtocol = "4410/4420";

    // The schedule list is bound to schedules, the COM-port list to ports.
    NetworkForm(ui::Dialog &dialog, pxTimeSchedule &schedules, pxComport &ports)
        : dialog_(dialog), schedules_(schedules), ports_(ports) {}

    void CreateControls();
    // "4410/4420" and "4420" as [Database Prefs] "Old Panels" allows them, then "4420e",
    // "4420p" and "4420k".
    void FillProtocols();
    // The first count zones, in the order " 0 Same Time", "+1 hour (ahead)", "-1 hour (behind)"
    // and on.
    void FillTimeZones(int count);
    // The rates from 300 baud up to top.
    void FillBaudRates(int top);
    // The baud list again up to top, the rate shown kept, else the fallback, else the first;
    // then the protocol's version note and the site code rule.
    void ProtocolChanged(int top, const std::string &fallbackBaud);
    // No Site Code only for a 4420k: checked, the site code reads "*" and cannot be typed.
    void SiteCodeState();

    // The text of an edit, a list's chosen line or a label; empty for anything else.
    std::string Text(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Enable(int id, bool on);

    TNameEdit *NameEdit() const { return name_; }
    TpxBox<ui::ComboBox, StringList> *Schedule() const { return schedule_; }
    ui::ComboBox *Protocol() const { return protocol_; }
    TNumEdit *SiteCode() const { return siteCode_; }
    TMultiLineEdit *Description() const { return description_; }
    ui::ComboBox *Type() const { return type_; }
    TpxBox<ui::ComboBox, StringList> *ComPort() const { return comPort_; }
    ui::ComboBox *BaudRate() const { return baudRate_; }
    TNumEdit *PortNumber() const { return portNumber_; }
    ui::ComboBox *TimeZone() const { return timeZone_; }
    TNameEdit *DialOut() const { return dialOut_; }

private:
    ui::Dialog &dialog_;
    pxTimeSchedule &schedules_;
    pxComport &ports_;
    TNameEdit *name_ = nullptr;
    TpxBox<ui::ComboBox, StringList> *schedule_ = nullptr;
    ui::ComboBox *protocol_ = nullptr;
    TNumEdit *siteCode_ = nullptr;
    TMultiLineEdit *description_ = nullptr;
    ui::ComboBox *type_ = nullptr;
    TpxBox<ui::ComboBox, StringList> *comPort_ = nullptr;
    ui::ComboBox *baudRate_ = nullptr;
    TNumEdit *portNumber_ = nullptr;
    ui::ComboBox *timeZone_ = nullptr;
    TNameEdit *dialOut_ = nullptr;
};

// The first line that begins with the text, any case; an empty text selects nothing.
bool SelectNetworkText(ui::ComboBox &box, const std::string &text);
void SelectNetworkTextOrFirst(ui::ComboBox &box, const std::string &text);

} // namespace orvessa
