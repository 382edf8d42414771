#pragma once
// AccessPointEdit: the editor of one door of an APM - its name, its door number (which fixes
// its reader, strike, door-contact and exit points), its open and shunt schedules, strike
// settings, status, the responses, scripts and card graphics of its events. It checks the
// name and number against the APM's points, writes the door's "point" and "accesspt" rows
// with the rows that name the door as one unit, then does the schedule bookkeeping, offers
// to reload the door's cards and queues the I/O server's commands.
//
// Opened by the door list and the APM editors in mode 1 new, 2 edit, 3 view.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/doors/door_form.h"
#include "hardware/doors/door_points.h"
#include "hardware/doors/door_save.h"

#include <functional>
#include <memory>
#include <string>

namespace orvessa {

class TNameEdit;
class TNumEdit;
class TTabSheet;
namespace ui {
class ComboBox;
}

// The reload of a saved door's cards, run modally over the editor: the program's own is the
// door-card update; a test may put another in its place (answers the one replaced).
using DoorCardReload = std::function<void(const pxPointRecord &door, QWidget *parent, int sendNow)>;
DoorCardReload SetDoorCardReload(DoorCardReload reload);

// What the opener hands the editor and reads back after OK (the door's new name).
struct DoorTransfer {
    std::string name, network, apm;
    std::string strike, contact, exit; // point numbers
    std::string strikeTime, ajarTime;
    bool deniedAccess = false, readerLocked = false, shunted = false, disabled = false;
};

// The program-wide tables the Doors command and the APMs command open for the editor.
struct DoorTables {
    pxAPM4420k elevators;
    pxAccessPoint doors;
    pxAPM apms;
    pxNetwork networks;
    pxPoint points;
    pxTimeSchedule schedules;
};

class AccessPointEdit : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 1080;
    static constexpr int TitleId = 8; // string 1008 "Door"
    enum Control {
        NameId = 111, NumberId = 116, NetworkId = 114, ApmId = 102, ReaderId = 118, StrikeId = 123,
        ContactId = 129, ExitId = 108, OpenScheduleLabelId = 132, OpenScheduleId = 131, ShuntScheduleId = 104,
        StrikeTypeLabelId = 128, StrikeTypeId = 127, StrikeTimeId = 125, AjarTimeId = 100, DeniedAccessId = 106,
        RedGreenId = 120, DisabledId = 107, ShuntedId = 121, LockedId = 110, GraphicId = 144, TabsId = 178
    };
    // The seven events' response lists, their script lists and the three card-graphic boxes.
    static constexpr int ResponseIds[7] = {150, 146, 139, 133, 142, 135, 137};
    static constexpr int ScriptIds[7] = {155, 157, 159, 161, 163, 165, 167};
    static constexpr int CardBoxIds[3] = {152, 148, 141};
    static constexpr const char *ResponseFields[7] = {"Valid Access Exception", "InValid Access Exception",
                                                      "Duress Exception",       "Door Ajar Exception",
                                                      "Forced Open Exception",  "Door Closed Exception",
                                                      "Command Exception"};
    static constexpr const char *ScriptFields[7] = {"Valid String",       "Invalid String",     "Duress String",
                                                    "Door Ajar String",   "Forced Open String", "Door Closed String",
                                                    "Command String"};
    static constexpr int ResponseFieldIndexes[7] = {
        pxAccessPointRecord::Index("Valid Access Exception"), pxAccessPointRecord::Index("InValid Access Exception"),
        pxAccessPointRecord::Index("Duress Exception"),       pxAccessPointRecord::Index("Door Ajar Exception"),
        pxAccessPointRecord::Index("Forced Open Exception"),  pxAccessPointRecord::Index("Door Closed Exception"),
        pxAccessPointRecord::Index("Command Exception")};
    static constexpr int ScriptFieldIndexes[7] = {
        pxAccessPointRecord::Index("Valid String"),       pxAccessPointRecord::Index("Invalid String"),
        pxAccessPointRecord::Index("Duress String"),      pxAccessPointRecord::Index("Door Ajar String"),
        pxAccessPointRecord::Index("Forced Open String"), pxAccessPointRecord::Index("Door Closed String"),
        pxAccessPointRecord::Index("Command String")};

    AccessPointEdit(QWidget *parent, int mode, DoorTransfer &transfer, const pxPointRecord &point,
                    const pxAccessPointRecord &door);
    ~AccessPointEdit() override;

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
    void SetPointNumbers(const std::string &number);
    void ControlsToRows(DoorRows &rows);
    int PointChangeKind() const { return mode_ == ModeNew ? 1 : 2; }
    // A schedule the save left without a zone, told to the operator.
    void ReportScheduleWithoutZone(const DoorRows &now, const UnzonedSchedule &schedule);
    void OfferCardReload(const DoorRows &now);
    void QueueCommands(const DoorRows &now);

    const ApmDoorFacts &Apm() const { return apm_; }
    TTabSheet *Tabs() const { return tabs_; }

protected:
    void cleanupWindow() override;

private:
    std::string Text(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    ui::ComboBox *List(int id) const;
    void FillScheduleLists();
    void FillNumbers();
    void RestoreName();
    bool Refuse(int message);
    bool PointAt(const char *type, int address) const;
    int PointsAt(int address) const;

    DoorTransfer &transfer_;
    DoorRows reference_;
    ApmDoorFacts apm_;
    std::unique_ptr<pxException> responses_;
    std::unique_ptr<pxGraphic> graphics_;
    std::unique_ptr<pxScript> scripts_;
    DoorForm form_;
    TNameEdit *nameEdit_ = nullptr;
    TTabSheet *tabs_ = nullptr;
};

} // namespace orvessa
