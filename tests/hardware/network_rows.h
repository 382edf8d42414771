/*
 * Fills the tables that hold a network's name and reads them back, so that a test can compare the
 * places naming a network before and after a rename. addNamedRows puts one APM with its points,
 * group and zone on a network, and addInterlock adds the one kind of row that names two networks.
 * rowsNaming then searches each table by its network field and returns what it finds as plain
 * strings. The functions share nothing but the database, so the rows must be inserted before
 * rowsNaming is called.
 */
#pragma once
// Rows in the 14 tables that name networks, and what names a network there, for the tests of
// a network's rename.
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvessa::test {

// A row in each of the 14 tables on the network, the APM's own among them.
inline void addNamedRows(const std::string &network, const std::string &apmName) {
    // A failed ASSERT returns from this lambda only, so the inserts after it are still tried and
    // each failure is reported with its table name.
    const auto put = [](pxClass &&table, pxRecord &row) { ASSERT_TRUE(table.Insert(row)) << table.TableName(); };
    pxAPMRecord apm;
    pxAPM4410Record m1;
    pxAPM4420Record m2;
    pxAPM4420eRecord m3;
    pxAPM4420pRecord m4;
    pxAPM4420kRecord m5;
    pxPointRecord point;
    pxAccessPointRecord door;
    pxInputPointRecord input;
    pxOutputPointRecord output;
    pxPointGroupRecord member;
    pxPointGroupTypeRecord group;
    pxAPMZoneRecord zone;
    // One loop can fill six record types because each has the APM name at index 0 and the network
    // at index 1.
    for (pxRecord *row : std::initializer_list<pxRecord *>{&apm, &m1, &m2, &m3, &m4, &m5})
        pxSetText(*row, 0, apmName), pxSetText(*row, 1, network);
    apm.SetText("Initialized", "Y");
    for (pxRecord *row : std::initializer_list<pxRecord *>{&point, &door, &input, &output})
        pxSetText(*row, 0, "P " + apmName), pxSetText(*row, 1, network), pxSetText(*row, 2, apmName);
    // The names must match the rows above: for apmName "A1", group "G A1" holds point "P A1".
    member.SetText("Name", "G " + apmName);
    member.SetText("Point", "P " + apmName);
    member.SetText("APM", apmName);
    member.SetText("Network", network);
    group.SetText("Name", "G " + apmName);
    group.SetText("Network", network);
    zone.SetText("Name", apmName);
    zone.SetText("Network", network);
    zone.SetText("Door", "1");
    zone.SetText("Zone", "Z");
    put(pxAPM(), apm);
    put(pxAPM4410(), m1);
    put(pxAPM4420(), m2);
    put(pxAPM4420e(), m3);
    put(pxAPM4420p(), m4);
    put(pxAPM4420k(), m5);
    put(pxPoint(), point);
    put(pxAccessPoint(), door);
    put(pxInputPoint(), input);
    put(pxOutputPoint(), output);
    put(pxPointGroup(), member);
    put(pxPointGroupType(), group);
    put(pxAPMZone(), zone);
}

// The two networks are passed apart so that a test can have a rename touch one side of the
// interlock or both.
inline void addInterlock(const std::string &name, const std::string &network, const std::string &inputNetwork) {
    pxPointInterlockRecord row;
    row.SetText("Name", name);
    row.SetText("APM", "A1");
    row.SetText("Network", network);
    row.SetText("Input Name", "In " + name);
    row.SetText("Input APM", "A1");
    row.SetText("Input Network", inputNetwork);
    ASSERT_TRUE(pxPointInterlock().Insert(row)) << name;
}

// "table.field key" of every row naming the network, over all 14 tables (fields by index: the
// SQL server names them otherwise).
inline std::vector<std::string> rowsNaming(const std::string &network) {
    std::vector<std::string> out;
    // Field 0 serves as the key of each match. An interlock with the same network on both sides is
    // listed twice, once under each field index.
    const auto scan = [&](pxClass &&table, std::initializer_list<int> fields) {
        for (int field : fields) {
            StringList names;
            table.GetFieldValuesWhere(names, 0, {{field, network}});
            for (const nstring &name : names)
                out.push_back(table.TableName() + "." + std::to_string(field) + " " + name.Text());
        }
    };
    scan(pxAPM(), {pxAPMRecord::Index("Network")});
    scan(pxAPM4410(), {pxAPM4410Record::Index("Network")});
    scan(pxAPM4420(), {pxAPM4420Record::Index("Network")});
    scan(pxAPM4420e(), {pxAPM4420eRecord::Index("Network")});
    scan(pxAPM4420p(), {pxAPM4420pRecord::Index("Network")});
    scan(pxAPM4420k(), {pxAPM4420kRecord::Index("Network")});
    scan(pxPoint(), {pxPointRecord::Index("Network")});
    scan(pxAccessPoint(), {pxAccessPointRecord::Index("Network")});
    scan(pxInputPoint(), {pxInputPointRecord::Index("Network")});
    scan(pxOutputPoint(), {pxOutputPointRecord::Index("Network")});
    scan(pxPointInterlock(), {pxPointInterlockRecord::Index("Network"), pxPointInterlockRecord::Index("Input Network")});
    scan(pxPointGroup(), {pxPointGroupRecord::Index("Network")});
    scan(pxPointGroupType(), {pxPointGroupTypeRecord::Index("Network")});
    scan(pxAPMZone(), {pxAPMZoneRecord::Index("Network")});
    return out;
}

} // namespace orvessa::test
