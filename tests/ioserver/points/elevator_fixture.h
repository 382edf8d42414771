#pragma once
// An elevator at address 7 of network "North": a 4420k whose "apm4420k" row has "Floors", against
// a simulated 4420k panel, with helpers for floor groups (their "ptgptype" row, member floors,
// floor schedules and the access intervals behind them).
#include "tests/ioserver/panels/apm4420k_fixture.h"
#include "ioserver/points/floor_group.h"
#include "ioserver/points/elevator.h"

namespace orvessa::test {

struct RigElevator : Rig4420k {
    explicit RigElevator(ApmSetUp setUp = {}) : Rig4420k(std::move(setUp)) {
        pxPointGroupType().Create();
        pxPointGroup().Create();
        pxFloorSchedule().Create();
        pxAccessInterval().Create();
    }

    IOElevator &elevator() const { return dynamic_cast<IOElevator &>(apm()); }

    // The "apm4420k" row with 16 floors unless the fields say otherwise.
    void addElevatorRow(std::map<std::string, std::string> fields = {}) {
        fields.emplace("Floors", "16");
        addModelRow(fields);
    }
    void addFloorGroup(const std::string &name, const std::string &hash, const std::vector<std::string> &floors) {
        pxPointGroupTypeRecord group;
        group.SetText("Name", name);
        group.SetText("Type", "Floor");
        group.SetText("Hash Number", hash);
        group.SetText("Network", "North");
        group.SetText("APM", kApm);
        ASSERT_TRUE(pxPointGroupType().Insert(group)) << name;
        for (const std::string &floor : floors) {
            pxPointGroupRecord member;
            member.SetText("Name", name);
            member.SetText("Point", floor);
            member.SetText("APM", kApm);
            member.SetText("Network", "North");
            member.SetText("Type", "Output");
            ASSERT_TRUE(pxPointGroup().Insert(member)) << floor;
        }
    }
    void addFloorSchedule(const std::string &group, const std::string &hash, const std::string &schedule,
                          const std::string &id, const std::string &modState = "2") {
        pxFloorScheduleRecord row;
        row.SetText("APName", group);
        row.SetText("Hash Number", hash);
        row.SetText("Schedule", schedule);
        row.SetText("ID", id);
        row.SetText("ModState", modState);
        ASSERT_TRUE(pxFloorSchedule().Insert(row)) << schedule;
    }
    void addAccessInterval(const std::string &group, const std::string &hash, const std::string &interval,
                           const std::string &zone) {
        pxAccessIntervalRecord row;
        row.SetText("Door", group);
        row.SetText("Hash Number", hash);
        row.SetText("Time Interval", interval);
        row.SetText("APM Zone", zone);
        ASSERT_TRUE(pxAccessInterval().Insert(row)) << interval;
    }
    // The floor schedules of a hash number as "<schedule>:<ModState>", in table order.
    std::vector<std::string> floorSchedules(const std::string &hash) const {
        pxFloorSchedule table;
        pxFloorScheduleRecord row;
        const pxConditions where{{pxFloorScheduleRecord::Index("Hash Number"), hash}};
        std::vector<std::string> rows;
        for (bool found = table.SelectWhere(row, where); found; found = table.SelectNext(row, where))
            rows.push_back(std::string(row.Text("Schedule")) + ":" + row.Text("ModState"));
        table.SelectEnd();
        return rows;
    }
};

} // namespace orvessa::test
