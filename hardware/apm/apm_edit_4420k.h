#pragma once
// Edit4420kAPM: the editor of a 4420k, the 4420p's editor with custom Wiegand, limited use,
// timed anti-passback, Sentinel, No Strike and No Site Code made live, its own card capacity,
// and - on an elevator APM, one whose row drives floors - the "Elevator" page in place of the
// doors, inputs and anti-passback: the floors, their pulse time and the floor groups.
#include "hardware/apm/apm_edit_4420p.h"

namespace orvessa {

class Edit4420kAPM : public Edit4420pAPM {
    Q_OBJECT
public:
    static constexpr int kLastFloor = 32;
    static constexpr const char *kElevatorValid = "Elevator Valid", *kElevatorInvalid = "Elevator Invalid",
                                *kElevatorDuress = "Elevator Duress";

    Edit4420kAPM(APMDialog *parent, int doorCount, int mode);
    ~Edit4420kAPM() override;

    std::string ModelTitle() const override;
    bool HasElevator() const override;
    int CardFormatMask() const override;
    bool Validate() override;
    void LoadControls() override;
    void LoadValues() override;
    int ControlsToRecord(pxRecord *model, pxRecord *apm) override;
    void SetDefaults() override;
    int ComputeCardCapacity() override;
    int CardNumberBytes() const override;
    int HighestPointAddress(const pxAPMRecord &apm, int kind) override;
    void FillFloorList() override;
    void UpdateAntiPassbackControls() override;
    void UpdateEgressControls() override;
    void UpdateSiteCodeControls();
    void EvTimedAntipassback();
    void EvFloors();
    void CmNoSiteCode();
    void CmLimitedUse();

protected:
    void DisableModelControls() override;
};

} // namespace orvessa
