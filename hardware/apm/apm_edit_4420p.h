#pragma once
// Edit4420pAPM: the editor of a 4420p - up to two doors, eight on-board inputs and four on-board
// outputs, up to eight input modules of eight and sixteen output modules of four, a battery,
// input supervision, a keypad with its index and disable schedule, panic pulse times, output
// event logging and an anti-passback forgiveness hour. The 4420k editor derives from it.
#include "hardware/apm/apm_family.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RelatedUpdate;

namespace orvessa {

class TNumEdit;

// The five pages of dialog 1700 as the 4420p and 4420k show them; an elevator's doors and inputs
// get no tab, and its last page is "Elevator".
void AddFamilyTabPages(TTabSheet &tabs, bool elevator);
// The site-code rule of the 4420k and the defaults forms: "No Site Code" offered; ticked, the
// site codes read "*" and are greyed; unticked, a "*" goes and the edit is live.
void ApplySiteCodeRule(ui::Dialog &dialog);
// The keypad rule: "&Keypad" off takes "2nd Reader &Keypad" with it and greys index and schedule.
void ApplyKeypadRule(ui::Dialog &dialog);
// "Forgive Time:": the 24 hours, then "<none>"; "Timed : (min)": "<none>", 5 ... 250.
void FillForgiveHours(ui::ComboBox &box);
void FillTimedMinutes(ui::ComboBox &box);

class Edit4420pAPM : public Edit4420FamilyAPM {
    Q_OBJECT
public:
    enum Control4420p {
        SupervisedModuleId = 211, SupervisedApmId = 220, OutputLogId = 228, KeypadId = 203, KeypadIndexId = 204,
        KeypadScheduleId = 206, InputModulesId = 214, OutputModulesId = 223, ForgiveId = 230, BatteryId = 243,
        PanicOnId = 283, PanicTimeoutId = 285, NoStrikeId = 242, LimitedUseId = 278, TimedId = 279,
        SentinelId = 281, NoSiteCodeId = 294, FloorsId = 289, FloorPulseId = 291, FloorGroupsId = 293,
        OutputListLabelId = 226, ModuleColumnLabelId = 276
    };
    enum { OnBoardInputs = 8, OnBoardOutputs = 4, MaxInputModules = 8, MaxOutputModules = 16 };
    static constexpr int kForgiveNone = 24;
    static constexpr int kKeypadScheduleAddress = 304;
    static constexpr const char *kNever = "<Never>";
    static constexpr const char *kNone = "<none>";

    Edit4420pAPM(APMDialog *parent, int doorCount, int mode);
    ~Edit4420pAPM() override;

    void EvInitDialog() override;
    int CreateControls() override;
    void SetupWindow() override;
    void LoadControls() override;
    void LoadValues() override;
    int ControlsToRecord(pxRecord *model, pxRecord *apm) override;
    void SetDefaults() override;
    std::string ModelTitle() const override;
    void BuildTabPages() override;
    void RefreshPointCounts() override;
    int ApplyViewMode() override;
    // While the APM's point rows are held (one read of them for an opening or a refresh).
    int HighestPointAddress(const pxAPMRecord &apm, int kind) override;
    bool EgressInputsFree(const pxAPMRecord &apm) override;
    int TamperPointState(const pxAPMRecord &apm) override;
    // The keypad schedule's zones, in the group of the APM's rows: a refused zone write
    // undoes the save.
    bool WriteWithRows(WriteGroup &group, const pxRecord &oldModel, const pxRecord &newModel) override;
    void AfterRowsReplaced(const pxRecord &oldModel, const pxRecord &newModel) override;
    void ReportKeypadScheduleWithoutZone(const std::string &schedule);
    void UpdateOccupancyButton() override;

    virtual void FillFloorList() {}
    void FillModuleLists();
    virtual void UpdateAntiPassbackControls();
    void UpdateKeypadControls();
    void CmAntiPassback();
    void CmKeypad();
    void EvModules();
    void CmFloorGroups();
    // The hour items of "Forgive Time:": 0 "12:00 am" ... 23 "11:00 pm".
    static QString ForgiveHour(int index);

protected:
    Edit4420pAPM(APMDialog *parent, int doorCount, int mode, pxClass *modelTable);
    void DisableModelControls() override;
    ui::ComboBox &Box(int id) const;
    // An editable box's typed text, or its line's; up to width characters.
    std::string Typed(int id, std::size_t width) const;
    // The typed part of an editable box takes digits only, up to the width of its field.
    void DigitsOnly(int id, int width);
    // Fields 14 to 25 from the defaults section, as this model reads them.
    void ModelDefaults(const char *batteryDefault);

    // The APM's point rows read once for the checks of one opening or refresh; nothing writes
    // points meanwhile.
    struct HeldPoint {
        int address;
        std::string addressText, type;
        bool enabled;
    };
    class HoldPoints {
    public:
        explicit HoldPoints(Edit4420pAPM &editor);
        ~HoldPoints();

    private:
        Edit4420pAPM &editor_;
        bool outer_;
    };
    const std::vector<HeldPoint> *HeldFor(const pxAPMRecord &apm) const;
    std::optional<std::vector<HeldPoint>> held_;

    TNumEdit *keypadIndex_ = nullptr;
    ui::ComboBox *keypadSchedule_ = nullptr;
    // The last save's keypad bookkeeping: its "modified" waits for the group's commit, and a
    // schedule that found no free zone is told then.
    std::unique_ptr<RelatedUpdate> keypadZones_;
    std::optional<std::string> keypadUnzoned_;
};

} // namespace orvessa
