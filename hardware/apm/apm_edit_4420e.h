#pragma once
// Edit4420eAPM: the editor of a 4420e - eight on-board inputs, four on-board outputs, up to two
// doors and no modules. Its part of dialog 1700: the five tab pages it shows, the controls of
// the later models that stay disabled on it, its new-APM defaults, and its point counts (fixed
// totals, counted from the APM's stored points while it is edited).
#include "hardware/apm/apm_family.h"

namespace orvessa {

class Edit4420eAPM : public Edit4420FamilyAPM {
    Q_OBJECT
public:
    enum { OnBoardInputs = 8, OnBoardOutputs = 4 };

    Edit4420eAPM(APMDialog *parent, int doorCount, int mode);
    ~Edit4420eAPM() override;

    std::string ModelTitle() const override;
    void SetDefaults() override;
    void BuildTabPages() override;
    void RefreshPointCounts() override;

protected:
    void DisableModelControls() override;
};

} // namespace orvessa
