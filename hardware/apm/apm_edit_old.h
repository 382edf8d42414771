#pragma once
// The editors of the two oldest models, Edit4410APM and Edit4420APM, on dialog 1701
// "Configure Old APM". EditOldAPM holds what the two share on that form: the name, address and
// capacity controls, the name rules, the rows the form makes, the new-APM defaults of the
// section named by the editor's title, and the save.
#include "hardware/apm/apm_edit.h"
#include "hardware/apm/occupancy_dialog.h"

#include <string>
#include <vector>

class QCheckBox;

namespace orvessa {

class TNameEdit;
namespace ui {
class ComboBox;
}

class EditOldAPM : public EditAPMDialog {
    Q_OBJECT
public:
    enum Control {
        NameId = 245, EgressId = 240, ExitKeypadId = 202, AntiPassbackId = 229, DisabledId = 237,
        SecondAddressId = 250, SecondAddressLabelId = 251, TamperId = 254, AddressId = 248, CapacityId = 234,
        BufferedId = 232, BufferedLabelId = 233, TimeoutId = 238, TimeoutLabelId = 239, OccupancyId = 244,
        CardFormatId = 236
    };
    static constexpr int kMessageNoName = 581, kMessageNameUsed = 582, kMessageRenameWithPoints = 584;
    static constexpr const char *kNoFreeAddress = "No reader address is free on this network.";

    EditOldAPM(APMDialog *parent, int doorCount, int mode, pxClass *modelTable);

    int CreateControls() override;
    bool Validate() override;
    int ControlsToRecord(pxRecord *model, pxRecord *apm) override;
    void SetDefaults() override;
    int WriteRecord(int mode) override;
    void EvAddressChange();
    virtual void CheckEgress();

protected:
    // The capacities the model offers, and its default.
    virtual std::vector<const char *> Capacities() const = 0;
    virtual const char *DefaultCapacity() const = 0;
    // After the two rows of a save were written (the 4420's tamper point).
    virtual void AfterRowsWritten(const pxAPMRecord &) {}
    // The model's own defaults of the section.
    virtual void ModelDefaults(const std::string &) {}

    // The free addresses and capacities into their lists; the second reader shown or hidden.
    void FillAddressAndCapacity();
    // The entry of a list that begins with the text (any case), else the first.
    static void SelectOrFirst(ui::ComboBox &box, const std::string &text);
    void ShowSecondAddress();
    std::string Text(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Hide(int id);
    std::string DefaultValue(const std::string &section, const char *key, const char *def, std::size_t size = 30) const;

    TNameEdit *nameEdit_ = nullptr;
    ui::ComboBox *address_ = nullptr;
    ui::ComboBox *capacity_ = nullptr;
    ui::ComboBox *buffered_ = nullptr;
    ui::ComboBox *timeout_ = nullptr;
};

class Edit4410APM : public EditOldAPM {
    Q_OBJECT
public:
    Edit4410APM(APMDialog *parent, int doorCount, int mode);

    void LoadControls() override;
    std::string ModelTitle() const override;

protected:
    std::vector<const char *> Capacities() const override { return {"1000", "2000", "4000"}; }
    const char *DefaultCapacity() const override { return "1000"; }
};

class Edit4420APM : public EditOldAPM {
    Q_OBJECT
public:
    Edit4420APM(APMDialog *parent, int doorCount, int mode);

    void LoadControls() override;
    void LoadValues() override;
    std::string ModelTitle() const override;
    int ControlsToRecord(pxRecord *model, pxRecord *apm) override;

    void EvAntiPassback();
    void UpdateOccupancyButton();
    void ShowTamper();
    void CmOccupancy();
    void CmCardFormat();

    const OccupancySettings &Occupancy() const { return occupancy_; }

protected:
    std::vector<const char *> Capacities() const override { return {"5500", "12500"}; }
    const char *DefaultCapacity() const override { return "5500"; }
    void AfterRowsWritten(const pxAPMRecord &apm) override;
    void ModelDefaults(const std::string &section) override;

private:
    OccupancySettings occupancy_;
};

} // namespace orvessa
