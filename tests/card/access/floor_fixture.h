#pragma once
// The floor-schedule bookkeeping's surroundings: the access fixture's site with table
// "flrsched" created, a 4420k elevator panel "P" on network "N" with floor groups F1 ("201")
// and F2 ("202"), and helpers that write and read the floor-schedule rows as short texts.
#include "card/access/floor_schedule_check.h"
#include "tests/dbshell/zones/access_fixture.h"

namespace shelltest {

class FloorTest : public AccessTablesTest {
protected:
    void SetUp() override {
        AccessTablesTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(pxFloorSchedule().Create());
    }

    // Empties the tables as the access fixture does, "flrsched" too.
    void emptyAll() {
        emptyTables();
        emptyTable<pxFloorSchedule, pxFloorScheduleRecord>();
    }

    // An elevator panel with floors (Floors null: no "apm4420k" row), its two floor groups.
    static void addElevatorPanel(const char *model = "4420k", const char *floors = "8") {
        addApm(model);
        if (floors)
            addElevator(floors);
        addFloorGroupOf("F1", "201");
        addFloorGroupOf("F2", "202");
    }
    static void addFloorGroupOf(const std::string &name, const std::string &hash, const std::string &apm = kApm) {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Floor");
        row.SetText("Hash Number", hash);
        row.SetText("Network", kNet);
        row.SetText("APM", apm);
        row.SetText("Modified", "N");
        ASSERT_TRUE(pxPointGroupType().Insert(row)) << name;
    }
    static void addFloorSchedule(const std::string &group, const std::string &hash, const std::string &schedule,
                                 const std::string &id, const std::string &used, const std::string &state = "") {
        pxFloorScheduleRecord row;
        row.SetText("APName", group);
        row.SetText("Hash Number", hash);
        row.SetText("Schedule", schedule);
        row.SetText("ID", id);
        row.SetText("Times Used", used);
        row.SetText("ModState", state);
        ASSERT_TRUE(pxFloorSchedule().Insert(row)) << group << " " << schedule;
    }
    static const char *hashOf(const std::string &floorGroup) { return floorGroup == "F1" ? "201" : "202"; }
    // The item the access-group editor passes for a floor-type schedule.
    static AccessScheduleData floorItem(const std::string &group, const std::string &floorGroup,
                                        const std::string &schedule) {
        return scheduleItem(group, floorGroup, hashOf(floorGroup), schedule, "Floor");
    }

    // Every "flrsched" row as "group schedule id uses state", sorted.
    static std::vector<std::string> floorRows() {
        std::vector<std::string> rows;
        pxFloorSchedule table;
        pxFloorScheduleRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            rows.push_back(std::string(row.Text("APName")) + " " + row.Text("Schedule") + " " + row.Text("ID") + " " +
                           row.Text("Times Used") + " " + row.Text("ModState"));
        table.SelectEnd();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static std::string floorGroupModified(const std::string &name) {
        pxPointGroupTypeRecord row;
        row.SetText("Name", name);
        return pxPointGroupType().Find(row) ? row.Text("Modified") : "(no row)";
    }
    // The item of the pair in the checker, as "id uses state"; "(none)" when it has none.
    static std::string itemOf(const FloorScheduleCheck &check, const std::string &floorGroup,
                              const std::string &schedule) {
        const FloorScheduleData probe(floorItem("", floorGroup, schedule));
        for (const auto &item : check.Schedules())
            if (*item == probe)
                return std::to_string(item->GetID()) + " " + std::to_string(item->GetTimesUsed()) + " " +
                       std::to_string(item->GetState());
        return "(none)";
    }
};

} // namespace shelltest
