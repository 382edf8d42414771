#pragma once
// Card-group rows written and read back as short texts, for the card-group tests.
#include "common/pxtables/pxtables.h"

#include <gtest/gtest.h>
#include <string>

namespace orvessa::test {

inline void addCardGroup(const std::string &name, const std::string &hash) {
    pxCardGroupNameRecord row;
    row.SetText("Name", name);
    row.SetText("CGHash", hash);
    ASSERT_TRUE(pxCardGroupName().Insert(row)) << name;
}
// The group's CGHash, or "(no row)".
inline std::string cardGroupHash(const std::string &name) {
    pxCardGroupNameRecord row;
    row.SetText("Name", name);
    return pxCardGroupName().Find(row) ? row.Text("CGHash") : "(no row)";
}
inline void linkCardGroup(const std::string &ag, const std::string &cg, const std::string &hash) {
    pxAGCGRecord row;
    row.SetText("AGName", ag);
    row.SetText("CGName", cg);
    row.SetText("CGHash", hash);
    ASSERT_TRUE(pxAGCG().Insert(row));
}
// "group:card" of every cdgroup row, in key order.
inline std::string cardGroupMembers() {
    std::string out;
    pxCardGroups table;
    pxCardGroupsRecord row;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        out += std::string(out.empty() ? "" : " ") + row.Text("Name") + ":" + row.Text("Number");
    table.SelectEnd();
    return out;
}

} // namespace orvessa::test
