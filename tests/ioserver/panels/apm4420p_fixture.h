#pragma once
// A 4420p at address 7 of network "North" against a simulated 4420p panel, with its "apm4420p"
// row (fields by name) and the 4420e fixture's zones, intervals and schedules. The APM takes
// "Last Message" from the row when it is made, so a test sets the row before the start.
#include "tests/ioserver/panels/apm4420e_fixture.h"
#include "ioserver/panels/apm4420p.h"

#include <map>

namespace orvessa::test {

struct Rig4420p : Rig4420e {
    explicit Rig4420p(ApmSetUp setUp = {}) : Rig4420e(withModel(std::move(setUp))) {}
    static ApmSetUp withModel(ApmSetUp setUp) {
        setUp.type = "4420p";
        return setUp;
    }

    IOApm4420p &apm4420p() const { return dynamic_cast<IOApm4420p &>(apm()); }

    // The "apm4420p" row of the APM with these fields (the rest empty).
    void addModelRow(const std::map<std::string, std::string> &fields) {
        pxAPM4420pRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", "North");
        for (const auto &[field, value] : fields)
            pxSetText(row, fieldIndex(field), value);
        ASSERT_TRUE(pxAPM4420p().Insert(row));
    }
    std::string modelField(const std::string &field) const {
        pxAPM4420pRecord row;
        return FindApm4420pRow(kApm, "North", row) ? pxText(row, fieldIndex(field)) : "<missing>";
    }
    static int fieldIndex(const std::string &name) {
        const auto &fields = pxAPM4420pRecord::Layout.fields;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (name == fields[i].name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no field " << name << " in apm4420p";
        return 0;
    }
    std::string lastMessage() const { return modelField("Last Message"); }

    // The event lines the panel sent and the network took, from the trace.
    bool eventsTaken(int address, const std::vector<std::string> &lines) {
        return std::all_of(lines.begin(), lines.end(), [&](const std::string &line) { return eventTaken(address, line); });
    }
    // Runs until nothing waits to be sent or answered.
    bool settle(int maxTicks = 60) {
        return runUntil([&] { return net->WaitingPackets() == 0 && net->OutstandingPackets() == 0; }, maxTicks);
    }
};

} // namespace orvessa::test
