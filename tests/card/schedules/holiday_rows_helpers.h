#pragma once
// Holiday and APM rows as other programs or earlier runs leave them, and what a test reads back
// of them; shared by the row tests and the window tests.
#include "common/pxtables/pxtables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvessa::test::holidays {

// A holiday on Christmas Day with its two flags ("" for an empty flag).
inline void addHoliday(const std::string &name, const std::string &list1, const std::string &list2,
                       const std::string &type = "Fixed") {
    pxHolidayRecord row;
    row.SetText("Name", name);
    row.SetText("Start Date", "12/25");
    row.SetText("Start Time", "00:00");
    row.SetText("Stop Date", "12/25");
    row.SetText("Stop Time", "23:59");
    row.SetText("List 1", list1);
    row.SetText("List 2", list2);
    row.SetText("Type", type);
    ASSERT_TRUE(pxHoliday().Insert(row)) << name;
}

inline std::optional<pxHolidayRecord> holiday(const std::string &name) {
    pxHolidayRecord row;
    row.SetText("Name", name);
    return pxHoliday().Find(row) ? std::optional(row) : std::nullopt;
}

// "List 1/List 2" of the row, "gone" when there is none.
inline std::string flags(const std::string &name) {
    const auto row = holiday(name);
    return row ? std::string(row->Text("List 1")) + "/" + row->Text("List 2") : "gone";
}

// An APM of network "Net" as the hardware-setup program leaves it.
inline void addApm(const std::string &name, const std::string &type, const std::string &modified = "N") {
    pxAPMRecord row;
    row.SetText("Name", name);
    row.SetText("Network", "Net");
    row.SetText("Address", "1");
    row.SetText("Type", type);
    row.SetText("Enabled", "Y");
    row.SetText("Initialized", "Y");
    row.SetText("Modified", modified);
    ASSERT_TRUE(pxAPM().Insert(row)) << name;
}

// "Modified" of an APM of network "Net", "gone" when there is none.
inline std::string apmModified(const std::string &name) {
    pxAPMRecord row;
    row.SetText("Name", name);
    row.SetText("Network", "Net");
    return pxAPM().Find(row) ? row.Text("Modified") : "gone";
}

} // namespace orvessa::test::holidays
