#pragma once
// OutputPointEdit: the editor of one output point (a relay) of an APM - its name, its number on
// the APM, its active schedule, its commanded pulse length, its shunted, disabled and
// DIP-switch-interlocked flags, the response used when it is commanded, and for each of its two
// states a message, a graphic and a module. It checks the name and the number against the
// APM's model, doors and other outputs, writes the point's "point" and "outputpt" rows with the
// group rows and interlocks that name it as one unit, keeps the APM's schedule bookkeeping in
// step and queues the I/O server's commands.
//
// Opened by the output point list (and the APM editors) in mode 1 new, 2 edit, 3 view.
#include "hardware/outputs/output_numbers.h"
#include "hardware/outputs/output_form.h"
#include "hardware/inputs/point_edit.h"
#include "hardware/inputs/point_save.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa {

class TNameEdit;
class TTabSheet;
namespace ui {
class ComboBox;
}

// What the opener hands the editor and reads back after OK (the point's new name).
struct OutputTransfer {
    std::string name, apm, network, openMessage, closedMessage;
    bool shunted = false, disabled = false, dipInterlocked = false;
};

// The program-wide tables the Output Points command opens for the list and the editor.
struct OutputTables {
    pxAccessPoint doors;
    pxAPM apms;
    pxAPM4420k apm4420k;
    pxAPM4420p apm4420p;
    pxNetwork networks;
    pxOutputPoint outputs;
    pxPoint points;
    pxTimeSchedule schedules;
};

class OutputPointEdit : public PointEdit {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 22;
    static constexpr int TitleId = 10; // string 1010 "Output Point"
    enum Control {
        NameId = 105, NumberId = 113, NetworkId = 107, ApmId = 100, ScheduleId = 117, PulseId = 111,
        DipSwitchId = 102, ShuntedId = 115, DisabledId = 103, OpenMessageId = 132, OpenGraphicId = 130,
        OpenScriptId = 138, ClosedMessageId = 121, ClosedGraphicId = 119, ClosedScriptId = 127, ResponseId = 128,
        TabsId = 149
    };

    OutputPointEdit(QWidget *parent, int mode, OutputTransfer &transfer, const pxPointRecord &point,
                    const pxOutputPointRecord &output);
    ~OutputPointEdit() override;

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
    void ControlsToRows(OutputPointRows &rows);
    // The pulse list, the DIP switch box, the interlock button and the script lists follow the
    // number; the schedule list is rebuilt for it.
    void ApplyNumberRules();
    // The free numbers of the APM (and the own number first when editing), as the list offers.
    std::vector<int> OfferedNumbers() const;
    // The number the list shows, 0 when it shows none.
    int Number() const;

    TTabSheet *Tabs() const { return tabs_; }

protected:
    // Read back, so the next save is held to the rows as this one wrote them.
    void MoveReferenceForward() override {
        reference_ = written_.point;
        referenceOutput_ = written_.detail;
        pxPoint().Find(reference_);
        pxOutputPoint().Find(referenceOutput_);
    }
    void ShowSavedName() override;

private:
    std::string Text(int id) const;
    ui::ComboBox *List(int id) const;
    void FillNumbers();
    void FillSchedules(const std::string &wanted);
    void FillPulses();

    OutputTransfer &transfer_;
    pxOutputPointRecord referenceOutput_;
    OutputPointRows written_;
    std::unique_ptr<pxGraphic> graphics_;
    std::unique_ptr<pxException> responses_;
    std::unique_ptr<pxScript> scripts_;
    OutputForm form_;
    TNameEdit *nameEdit_ = nullptr;
    TTabSheet *tabs_ = nullptr;
    ApmOutputFacts apm_;        // read once, when the editor opens
    int scheduleIntervals_ = -1; // what the schedule list was built for
};

} // namespace orvessa
