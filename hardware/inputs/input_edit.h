#pragma once
// InputPointEdit: the editor of one input point of an APM - its name, its number on the APM,
// its shunting schedule, its shunted, disabled and DIP-switch-interlocked flags, and for each
// of its two states a message, a graphic, a response and a module. It checks the name and the
// number against the APM's model and doors, writes the point's "point" and "inputpt" rows with
// the group rows and interlocks that name it as one unit, keeps the APM's schedule bookkeeping
// in step and queues the I/O server's commands. The APM's tamper input ("<Tamper>", Address
// "9", number "T") keeps its name, number and schedule.
//
// Opened by the input point list (and the APM editors) in mode 1 new, 2 edit, 3 view.
#include "hardware/inputs/input_form.h"
#include "hardware/inputs/point_edit.h"
#include "hardware/inputs/point_save.h"

#include <memory>
#include <string>

namespace orvessa {

class TNameEdit;
class TTabSheet;
namespace ui {
class ComboBox;
}

// What the opener hands the editor and reads back after OK (the point's new name).
struct InputTransfer {
    std::string name, apm, network, openMessage, closedMessage;
    bool shunted = false, disabled = false, dipInterlocked = false;
};

// The program-wide tables the Input Points command opens for the list and the editor.
struct InputTables {
    pxAccessPoint doors;
    pxAPM apms;
    pxAPM4420k apm4420k;
    pxAPM4420p apm4420p;
    pxAPM4420e apm4420e;
    pxAPM4420 apm4420;
    pxAPM4410 apm4410;
    pxNetwork networks;
    pxInputPoint inputs;
    pxPoint points;
    pxTimeSchedule schedules;
};

class InputPointEdit : public PointEdit {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 7;
    static constexpr int TitleId = 9; // string 1009 "Input Point"
    static constexpr const char *TamperName = "<Tamper>";
    static constexpr const char *TamperAddress = "9";
    enum Control {
        NameId = 105, NumberId = 112, NetworkId = 108, ApmId = 100, ScheduleId = 116, DipSwitchId = 102,
        ShuntedId = 114, DisabledId = 103, OpenBoxId = 133, ClosedBoxId = 124, OpenMessageId = 129,
        OpenGraphicId = 127, OpenResponseId = 131, OpenScriptId = 135, ClosedMessageId = 120, ClosedGraphicId = 118,
        ClosedResponseId = 122, ClosedScriptId = 126, TabsId = 146
    };

    InputPointEdit(QWidget *parent, int mode, InputTransfer &transfer, const pxPointRecord &point,
                   const pxInputPointRecord &input);
    ~InputPointEdit() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    int ApplyViewMode() override;
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override;
    int WriteRecord(int mode) override;

    void FillLists();
    void LoadDefaults();
    void BuildTabs();
    void ShowPage();
    void ControlsToRows(InputPointRows &rows);
    // Check box 102 only below number 9 and never for the tamper input; off when disabled.
    void ApplyDipSwitchRule();
    // The free numbers of the APM (and the own number first when editing), as the list offers.
    std::vector<int> OfferedNumbers() const;

    // The point opened is the APM's tamper input, edited.
    bool IsTamperEdit() const;
    TTabSheet *Tabs() const { return tabs_; }

protected:
    // Read back, so the next save is held to the rows as this one wrote them.
    void MoveReferenceForward() override {
        reference_ = written_.point;
        referenceInput_ = written_.detail;
        pxPoint().Find(reference_);
        pxInputPoint().Find(referenceInput_);
    }
    void ShowSavedName() override;

private:
    std::string Text(int id) const;
    ui::ComboBox *List(int id) const;
    void FillNumbers();

    InputTransfer &transfer_;
    pxInputPointRecord referenceInput_;
    InputPointRows written_;
    std::unique_ptr<pxGraphic> graphics_;
    std::unique_ptr<pxException> responses_;
    std::unique_ptr<pxScript> scripts_;
    InputForm form_;
    TNameEdit *nameEdit_ = nullptr;
    TTabSheet *tabs_ = nullptr;
};

} // namespace orvessa
