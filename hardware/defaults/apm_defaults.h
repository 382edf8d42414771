#pragma once
// APM4420eDefault and APM4420pDefault: the defaults new 4420e, 4420p and 4420k APMs start from,
// edited on dialog 1700 in the defaults mode and kept in section "APM Defaults" of the INI file.
// No row stands behind them; the key names are the field names of the tables. The 4420p form
// adds the 4420p's settings and four of the 4420k's; the single-door and dual-door forms of a
// model share every key.
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/card_formats/card_format_dialog.h"
#include "hardware/apm/occupancy_dialog.h"

#include <memory>
#include <string>

class pxClass;
class pxTimeSchedule;

namespace orvessa {

class TTabSheet;
class TNumEdit;
namespace ini {
class IniFile;
}
namespace ui {
class ComboBox;
}

class APM4420eDefault : public EditDialog {
    Q_OBJECT
public:
    enum Control {
        NameId = 245, AddressId = 248, SecondAddressId = 250, SecondAddressLabelId = 251, SiteCodesId = 252,
        CapacityId = 234, CapacityLabelId = 235, CardFormatId = 236, BufferedId = 232, TimeoutId = 238,
        DisabledId = 237, TamperId = 254, EgressId = 240, EgressMessageId = 241, AntiPassbackId = 229,
        OccupancyId = 244, ExitKeypadId = 202, NoSiteCodeId = 294, TabsId = 260
    };
    static constexpr const char *kSection = "APM Defaults";
    static constexpr int kOccupancyLimit = 8500;

    APM4420eDefault(QWidget *parent, pxClass &apmTable, pxClass &modelTable, int doorCount);
    ~APM4420eDefault() override;

    int CreateControls() override;
    void SetupWindow() override;
    void LoadControls() override;
    int ApplyViewMode() override;
    bool Validate() override { return true; }
    void SetDefaults() override;
    int WriteRecord(int mode) override;
    // A key the file refused keeps the dialog open, with the file named.
    bool SaveRecord() override;

    void CmCardFormat();
    void EvReaderAddress();
    void CmAntiPassback();
    void CmEnableEgress();
    void CmNoSiteCode();
    void CmOccupancy();
    void UpdateSiteCodeControls();
    virtual void UpdateAntiPassbackControls();
    void UpdateEgressControls();
    void ShowSelectedPage();

    bool DualDoor() const { return dualDoor_; }
    const std::string &MagStripeFormat() const { return magStripe_; }
    const OccupancySettings &Occupancy() const { return occupancy_; }
    TTabSheet *Tabs() const { return tabs_; }

protected:
    // The keys the form reads and writes, by the field names of the tables.
    virtual void LoadKeys();
    virtual bool WriteKeys(ini::IniFile &file);
    std::string Key(const char *field) const;
    std::string Read(const char *field, const char *fallback, std::size_t size = 30) const;
    ui::ComboBox &Box(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Enable(int id, bool on);
    // The first entry that begins with the text (letter case aside), else the first.
    static void SelectOrFirst(ui::ComboBox &box, const std::string &text);
    void ShowSecondAddress();

    pxClass &apmTable_;
    pxClass &modelTable_;
    bool dualDoor_;
    std::string magStripe_;
    OccupancySettings occupancy_;
    TTabSheet *tabs_ = nullptr;
};

class APM4420pDefault : public APM4420eDefault {
    Q_OBJECT
public:
    enum Control4420p {
        BatteryId = 243, SupervisedModuleId = 211, SupervisedApmId = 220, OutputLogId = 228, KeypadId = 203,
        KeypadScheduleId = 206, KeypadIndexId = 204, InputModulesId = 214, OutputModulesId = 223, ForgiveId = 230,
        PanicOnId = 283, PanicTimeoutId = 285, LimitedUseId = 278, SentinelId = 281, NoStrikeId = 242,
        TimedId = 279
    };

    APM4420pDefault(QWidget *parent, pxClass &apmTable, pxClass &modelTable, int doorCount);
    ~APM4420pDefault() override;

    int CreateControls() override;
    void LoadControls() override;
    void UpdateAntiPassbackControls() override;
    void UpdateKeypadControls();

protected:
    void LoadKeys() override;
    bool WriteKeys(ini::IniFile &file) override;

private:
    std::unique_ptr<pxTimeSchedule> schedules_;
    TNumEdit *keypadIndex_ = nullptr;
};

// Menu commands 151-154: the 4420e form (doorCount 1 or 2) and the 4420p form.
void RunApm4420eDefaultsDialog(QWidget *window, int doorCount);
void RunApm4420pDefaultsDialog(QWidget *window, int doorCount);

} // namespace orvessa
