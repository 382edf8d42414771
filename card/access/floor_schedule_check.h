#pragma once
// The floor-schedule bookkeeping of the access-group editor. An elevator panel (a 4420k with
// floors) holds 32 numbered floor schedules, each pairing one of its floor groups with one
// time schedule; every floor-type access schedule of any access group needs the slot of its
// pair, and pairs used by several access schedules share the slot. The checker loads the
// pairs of the group being edited, admits a new pair only while its panel has a slot for it
// (the lowest free one), counts the uses of each pair, and at Save writes table "flrsched",
// marks the floor group modified and queues the panel's "addintervals".
//
// A slot stays held while any row or item of the panel in state 2 to 6 has it, a pair whose
// last use was released (state 4) included: such a pair, and any new pair once the panel is
// full of held slots one of which is unused, waits until the I/O server has loaded the panel.
//
// Every allocation reads "flrsched" afresh; nothing reaches the tables before Save.
#include "card/access/floor_schedule_data.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class pxAccessSchedule;
class pxAPM;
class pxAPM4420k;
class pxFloorSchedule;
class pxFloorScheduleRecord;
class pxPointGroupType;

// Error codes; the editor shows string 780 + code.
inline constexpr int kFloorCapacityError = 12; // 792: the panel's floor schedules are full
inline constexpr int kFloorPanelLoadError = 13; // 793: the panel must load first
inline constexpr int kElevatorFloorSchedules = 32;

// The check logs, written afresh by every check; empty when all is well.
inline constexpr const char *kFloorScheduleLog = "C:\\logfs1.txt";
inline constexpr const char *kFloorUsageLog = "C:\\logfs2.txt";

class FloorScheduleCheck {
public:
    explicit FloorScheduleCheck(const char *groupName);
    ~FloorScheduleCheck();
    FloorScheduleCheck(const FloorScheduleCheck &) = delete;
    FloorScheduleCheck &operator=(const FloorScheduleCheck &) = delete;

    // Whether the pair of a floor-type access schedule has or can get a slot; false with
    // error 12 or 13. Changes no item.
    bool CanAddAccessSchedule(const AccessScheduleData &schedule);
    // Gives the pair its slot (or keeps it) and counts one more use; false with error 12 or
    // 13, the use not counted.
    bool AddAccessSchedule(const AccessScheduleData &schedule);
    // Releases one use of the pair; the pair keeps its slot. False for a pair never met.
    bool RemoveAccessSchedule(const AccessScheduleData &schedule);
    // Writes the changed pairs (states 3 and 4) in one run: uses change by what this checker
    // changed since it read them, so uses another program saved meanwhile stay counted, and a
    // new pair whose slot another program gave away meanwhile moves to a free one. False when
    // the table refused a write or the run could not be kept (then nothing is kept, marked or
    // queued, and SaveRefused says so), or when such a pair found no free slot (then it alone
    // is not written).
    bool Save();
    // The last Save's run was refused or not kept; a later Save may write it.
    bool SaveRefused() const { return saveRefused_; }

    // True when every floor-type access schedule of every group has its "flrsched" row;
    // the missing ones go to C:\logfs1.txt.
    bool VerifyFloorSchedules();
    // True when every "flrsched" row's Times Used counts its access schedules; the rows that
    // do not go to C:\logfs2.txt.
    bool WriteUsageLog();

    // 12 or 13 after a refused slot; kept through later successes.
    int GetError() const { return error_; }
    const FlrSchedList &Schedules() const { return schedules_; }

private:
    using PanelKey = std::pair<std::string, std::string>; // network, APM of the floor group

    FloorScheduleData *Find(const FloorScheduleData &item) const { return schedules_.Find(item); }
    bool FindRow(pxFloorScheduleRecord &row, const char *hash, const char *schedule);
    // The floor group's panel into the item: unknown (empty names, model 3, no slots) unless
    // the item is a floor group with a "ptgptype" row whose panel has an "apm" row.
    void FillPanel(APMData &panel, const std::string &hash, const std::string &type);
    bool FloorGroupPanel(const std::string &hash, PanelKey &where);
    void LoadPanel(APMData &panel, const PanelKey &where);
    // Every stored pair with its panel; each floor group and panel looked up once per reading.
    std::vector<FloorScheduleData> StoredPairs();
    // Copies of the pairs on the panel: the items that hold a slot, then the stored rows no
    // item stands for.
    void CollectPanelSchedules(const APMData &panel, std::vector<FloorScheduleData> &collected);
    // The slot of item (when given and on the panel) or the lowest free one; -1 and the
    // error code set when there is none.
    int AllocateSlot(const APMData &panel, const FloorScheduleData *item);
    FloorScheduleData *Meet(const AccessScheduleData &schedule);

    bool PlaceNewPairs();
    enum class Written { nothing, done, refused };
    Written SaveItem(FloorScheduleData &item, int &uses);
    bool RewriteRow(FloorScheduleData &item, const pxFloorScheduleRecord &found, int &uses);
    void MarkPanelsChanged(const std::vector<std::string> &hashes);

    int error_ = 0;
    bool saveRefused_ = false;
    std::string group_;
    FlrSchedList schedules_;
    std::unique_ptr<pxAccessSchedule> accessSchedules_;
    std::unique_ptr<pxAPM> apms_;
    std::unique_ptr<pxAPM4420k> elevators_;
    std::unique_ptr<pxPointGroupType> floorGroups_;
    std::unique_ptr<pxFloorSchedule> floorSchedules_;
};
