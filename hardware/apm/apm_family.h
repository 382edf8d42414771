#pragma once
// Edit4420FamilyAPM: what the editors of the 4420 family (4420e, 4420p, 4420k) share on dialog
// 1700 "Configure APM" - the name and reader address, the card capacity that follows from the
// card format, the doors and the buffered events, the event-buffer warning, the egress, tamper
// and occupancy rules, the save (and the save first that a door or point editor needs), the
// rename that carries the APM's dependent rows, what is queued for the I/O server, and the
// APM's doors, inputs and outputs edited from inside the editor.
//
// A model's editor adds its title, its tab pages, its fixed enabling, its new-APM defaults and
// its own point counts.
#include "hardware/apm/apm_edit.h"
#include "hardware/card_formats/card_format_dialog.h"
#include "hardware/doors/door_edit.h"
#include "hardware/inputs/input_edit.h"
#include "hardware/outputs/output_edit.h"
#include "hardware/apm/occupancy_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa {

class TNameEdit;
class TTabSheet;
namespace ui {
class ComboBox;
class ListBox;
}

class Edit4420FamilyAPM : public EditAPMDialog {
    Q_OBJECT
public:
    enum Control {
        NameId = 245, AddressId = 248, SecondAddressId = 250, SecondAddressLabelId = 251, SiteCodesId = 252,
        CapacityId = 234, CardFormatId = 236, BufferedId = 232, TimeoutId = 238, DisabledId = 237, TamperId = 254,
        EgressId = 240, EgressMessageId = 241, AntiPassbackId = 229, OccupancyId = 244, ExitKeypadId = 202,
        DoorListId = 208, InputListId = 217, OutputListId = 225, TabsId = 260,
        NewDoorId = 210, EditDoorId = 201, DeleteDoorId = 200,
        NewInputId = 219, EditInputId = 213, DeleteInputId = 212,
        NewOutputId = 227, EditOutputId = 222, DeleteOutputId = 221,
        InputsOnBoardId = 261, InputsModuleId = 262, InputsDefinedId = 264, InputsModuleDefinedId = 265,
        OutputsOnBoardId = 269, OutputsModuleId = 270, OutputsDefinedId = 272, OutputsModuleDefinedId = 273
    };
    enum PointAction { NewPoint = 1, EditExisting = 2, ViewPoint = 3 };
    static constexpr int DoorKind = 1;
    static constexpr int kMessageNoName = 581, kMessageNameUsed = 582;
    static constexpr int kMessageRename = 416, kMessageAreYouSure = 406;
    static constexpr int kMessageDelete = 401, kMessageDoorInGroups = 605;
    static constexpr int kDoorBufferSize = 113, kPointBufferSize = 161;
    static constexpr int kEventSteps = 9, kMemoryBytes = 57344, kBytesPerEventStep = 1024;
    static constexpr int kOccupancyLimit = 8500;
    static constexpr const char *kEventBufferWarning =
        "If you change the Event Buffer size you will have to REINITIALIZE the APM.";

    Edit4420FamilyAPM(APMDialog *parent, int doorCount, int mode, pxClass *modelTable);
    ~Edit4420FamilyAPM() override;

    // The editor base's hooks.
    void EvInitDialog() override;
    void SetupWindow() override;
    int CreateControls() override;
    bool Validate() override;
    void LoadControls() override;
    int ControlsToRecord(pxRecord *model, pxRecord *apm) override;
    int ApplyViewMode() override;
    int WriteRecord(int mode) override;
    int SaveFirst(int mode) override;
    void LoadValues() override;
    // Measured against the rows as opened: a change a save-first wrote is still a change at OK.
    bool HasChanged(const pxRecord &model, const pxAPMRecord &apm) override;

    // The family's operations.
    virtual int ComputeCardCapacity();
    // Bytes of a card's number in the panel's memory, from the card format.
    virtual int CardNumberBytes() const;
    // What the memory left by the buffered events holds of cards that size.
    int CapacityFor(int bytesPerCard) const;
    virtual bool HasElevator() const { return false; }
    virtual int CardFormatMask() const { return CardFormatDialog::AllowWiegand | CardFormatDialog::AllowMagStripe; }
    virtual void BuildTabPages() = 0;
    virtual void RefreshPointCounts() = 0;
    virtual void AfterRowsReplaced(const pxRecord &oldModel, const pxRecord &newModel);
    void RenameApm(const pxRecord &oldModel, const pxRecord &newModel);
    void ShowSelectedPage();
    void RefreshCardCapacity(bool report);
    void CmCardFormat();
    void EvBufferedEvents();
    void EvReaderAddress();
    void CmOccupancy();
    void CmTamper();
    void CmEnableEgress();
    virtual void UpdateOccupancyButton();
    virtual void UpdateEgressControls();
    void UpdateTamperCheck();
    void FillPointLists();

    // Doors and points.
    void EditPoint(int kind, int action);
    void PreparePointBuffer(const std::string &name, int kind);
    void GetPointNames(std::string &oldName, std::string &newName, int kind) const;
    std::unique_ptr<EditDialog> CreatePointEditor(int kind, int action);
    void AfterPointEdit(ui::ListBox &list, int kind, int action);
    void DeletePoint(int kind);

    const CardFormatChoice &CardFormat() const { return cardFormat_; }
    const OccupancySettings &Occupancy() const { return occupancy_; }
    const std::vector<char> &PointBuffer() const { return pointBuffer_; }
    TTabSheet *Tabs() const { return tabs_; }
    ui::ListBox *PointList(int kind) const;

protected:
    void cleanupWindow() override;
    // The controls the model keeps disabled whatever the mode.
    virtual void DisableModelControls() {}
    std::string Text(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Enable(int id, bool on);
    void SetStatic(int id, const std::string &text);
    // The entry that begins with the text, else the first.
    static void SelectOrFirst(ui::ComboBox &box, const std::string &text);
    void ShowSecondAddress();
    // The new-APM defaults every model reads alike (section "APM Defaults").
    std::string Default(const char *key, const char *fallback, std::size_t size = 30) const;
    void CommonDefaults();
    // The point rows of this APM: its reference model row's Name and Network.
    pxConditions PointsOfThisApm() const;
    bool Editable() const { return mode_ == ModeNew || mode_ == ModeEdit; }
    void RefillInputList();

    TNameEdit *nameEdit_ = nullptr;
    ui::ComboBox *address_ = nullptr;
    ui::ComboBox *buffered_ = nullptr;
    ui::ComboBox *timeout_ = nullptr;
    ui::ListBox *doors_ = nullptr;
    ui::ListBox *inputs_ = nullptr;
    ui::ListBox *outputs_ = nullptr;
    TTabSheet *tabs_ = nullptr;

    CardFormatChoice cardFormat_;
    OccupancySettings occupancy_;
    std::string siteCodes_;
    bool egressMessage_ = false;
    bool opening_ = false;
    bool openedAsNew_ = false;
    // The rows as the list opened them.
    pxAPMRecord openedApm_;
    std::unique_ptr<pxRecord> openedModel_;

    // The exchange with the door and point editors.
    std::vector<char> pointBuffer_;
    pxPointRecord pointRow_;
    pxAccessPointRecord doorRow_;
    pxInputPointRecord inputRow_;
    pxOutputPointRecord outputRow_;

private:
    void ReportRenameFailures(const std::vector<std::string> &tables, const std::string &oldName);
    // The buffer's values into the kind's editor exchange, and the name back after OK.
    void BufferToTransfer(int kind);
    void TransferNameToBuffer(int kind);

    std::unique_ptr<EditDialog> pointEditor_;
    DoorTransfer doorTransfer_;
    InputTransfer inputTransfer_;
    OutputTransfer outputTransfer_;
};

} // namespace orvessa
