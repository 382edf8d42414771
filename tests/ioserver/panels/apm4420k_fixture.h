#pragma once
// A 4420k at address 7 of network "North" against a simulated 4420k panel, with its "apm4420k"
// row (fields by name) and the 4420e fixture's zones, intervals and schedules. The APM takes
// "Last Message" and the rest of its row when it is made, so a test sets the row before the
// start.
#include "tests/ioserver/panels/apm4420e_fixture.h"
#include "ioserver/panels/apm4420k.h"

#include <map>

namespace orvessa::test {

struct Rig4420k : Rig4420e {
    explicit Rig4420k(ApmSetUp setUp = {}) : Rig4420e(withModel(std::move(setUp))) {}
    static ApmSetUp withModel(ApmSetUp setUp) {
        setUp.type = "4420k";
        return setUp;
    }

    IOApm4420k &apm4420k() const { return dynamic_cast<IOApm4420k &>(apm()); }

    // The "apm4420k" row of the APM with these fields (the rest empty).
    void addModelRow(const std::map<std::string, std::string> &fields) {
        pxAPM4420kRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", "North");
        for (const auto &[field, value] : fields)
            pxSetText(row, fieldIndex(field), value);
        ASSERT_TRUE(pxAPM4420k().Insert(row));
    }
    std::string modelField(const std::string &field) const {
        pxAPM4420kRecord row;
        return FindApm4420kRow(kApm, "North", row) ? pxText(row, fieldIndex(field)) : "<missing>";
    }
    static int fieldIndex(const std::string &name) {
        const auto &fields = pxAPM4420kRecord::Layout.fields;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (name == fields[i].name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no field " << name << " in apm4420k";
        return 0;
    }
    std::string lastMessage() const { return modelField("Last Message"); }
    // A card with its date range.
    void addLimitedCard(const std::string &number, const std::string &start, const std::string &end) {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Override AntiPassback", "N");
        row.SetText("Start Date", start);
        row.SetText("End Date", end);
        ASSERT_TRUE(pxCard().Insert(row)) << number;
    }
};

} // namespace orvessa::test
