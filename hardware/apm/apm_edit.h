#pragma once
// EditAPMDialog: the base of every APM editor. It holds the APM's rows as the list prepared
// them (the reference rows every save starts from and every change is measured against), and
// what all models share: the reader addresses still free on the network, the egress and
// tamper-point rules that follow from the APM's points, change detection, the question
// whether to reinitialise the APM, and the commands queued for the I/O server after a save.
//
// The editors of the later models open door and point editors of their own; those belong to
// the door and point work and reach this base only through the points-changed flag.
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#ifndef Q_MOC_RUN // the moc does not read what the item's headers include
#include "dbshell/dialogs/apm_data.h"
#endif
#include "dbshell/dialogs/edit_dialog.h"

#include <memory>
#include <string>

namespace orvessa {

class APMDialog;
struct APMTables;
class WriteGroup;

class EditAPMDialog : public EditDialog {
    Q_OBJECT
public:
    enum PointKind { InputKind = 2, OutputKind = 3 };
    static constexpr const char *TamperAddress = "9";
    static constexpr int FirstAddress = 1, LastAddress = 99;

    EditAPMDialog(APMDialog *parent, int resourceId, int mode, pxClass *modelTable, pxClass *apmTable, int doorCount);
    ~EditAPMDialog() override;

    void SetupWindow() override;

    // Reinitialise (when "Panel Init" asks and the operator agrees) or mark modified, and
    // write the apm row.
    virtual void UpdateApmState(pxRecord &model, pxAPMRecord &apm);
    virtual void QueueCommands(const pxAPMRecord &apm);
    // The reader addresses no other APM of the network occupies, ascending.
    virtual void FillFreeAddresses(StringList &list, const std::string &network, const std::string &name);
    virtual int HighestPointAddress(const pxAPMRecord &apm, int kind);
    virtual bool EgressInputsFree(const pxAPMRecord &apm);
    // 0 none, 1 there and enabled, -1 there and disabled.
    virtual int TamperPointState(const pxAPMRecord &apm);
    virtual void SetTamperPoint(const pxAPMRecord &apm, bool on);
    virtual bool WasReinitialised() const { return reinitialised_; }
    virtual bool HasChanged(const pxRecord &model, const pxAPMRecord &apm);
    virtual bool ApmFieldsChanged(const pxAPMRecord &apm);
    virtual bool PointsChanged() const { return pointsChanged_; }
    virtual std::string ModelTitle() const { return "PANEL"; }
    virtual void LoadValues() {}

    bool DualDoor() const { return dualDoor_; }
    int Model() const { return model_; }
    bool TamperChanged() const { return tamperChanged_; }
    const pxAPMRecord &ReferenceApm() const { return referenceApm_; }
    const pxRecord &ReferenceModel() const { return *referenceModel_; }

protected:
    // The controls that carry the list's transfer buffer.
    void BindTransfer(int nameId, int egressId, int exitKeypadId, int antiPassbackId, int disabledId);
    void cleanupWindow() override;

    // The apm and model rows written: inserted for a new APM, replaced otherwise (the model
    // row only while it is as loaded), with WriteWithRows in one write group: a write that
    // fails takes the others back, so no half APM stays behind. False when any failed
    // (nothing queued then).
    void StoreApmState(const pxAPMRecord &apm);
    bool WriteRows(pxAPMRecord &oldApm, pxAPMRecord &newApm, pxRecord &oldModel, pxRecord &newModel);
    // What a model writes along with its rows, in their group; false fails the save.
    virtual bool WriteWithRows(WriteGroup &group, const pxRecord &oldModel, const pxRecord &newModel);

    APMDialog &list_;
    APMTables &tables_;
    APMData &data_;
    pxClass &modelTable_;
    pxClass &apmTable_;
    int model_;
    bool dualDoor_;
    bool tamperChanged_ = false;
    bool pointsChanged_ = false;
    bool reinitialised_ = false;
    pxAPMRecord referenceApm_;
    std::unique_ptr<pxRecord> referenceModel_;

    // The transfer buffer's values while the editor runs.
    std::string name_;
    bool egress_ = false, exitKeypad_ = false, antiPassback_ = false, disabled_ = false;
};

} // namespace orvessa
