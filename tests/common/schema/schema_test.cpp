/*
 * Compares the schema's tables and name strings with literal values written out here, so a changed
 * field, key count or id fails a named row. The layout tests fetch a table by name or use its
 * object directly, and layoutOf turns its fields into one line of text. The name-string tests load
 * the id and text pairs into a map through stringsById and look ids up there. Ids tie both halves
 * together: a table's name sits at the table's own id, its fields at the ids that follow, and the
 * SQL spellings 2000 higher.
 */
#include "common/schema/card_lists.h"
#include "common/schema/cards.h"
#include "common/schema/events.h"
#include "common/schema/name_strings.h"
#include "common/schema/panels.h"
#include "common/schema/schema.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace orvessa;
using namespace orvessa::schema;

namespace {

// "Name A30 | Count N8 | ...": a table's fields as its layout lists them.
std::string layoutOf(const TableLayout &table) {
    // A table without fields gives an empty text. The separator goes in front of each field but
    // the first, so the text has no trailing " | " and can be compared whole.
    std::string text;
    for (const FieldLayout &f : table.fields) {
        if (!text.empty())
            text += " | ";
        // A field with a null name is written as "-", because building a std::string from a null
        // pointer is undefined. The unnamed last field of apcard therefore reads "- S4".
        text += std::string(f.name ? f.name : "-") + " " + f.type + std::to_string(f.width);
    }
    return text;
}

// Turns the list into a map for lookup by id. emplace refuses an id that is already there, so a
// repeated id fails the calling test and the first text stays in the map.
std::map<int, std::string> stringsById() {
    std::map<int, std::string> byId;
    for (const auto &entry : nameStrings())
        EXPECT_TRUE(byId.emplace(entry.id, entry.text).second) << "id " << entry.id << " given twice";
    return byId;
}

} // namespace

// The stored layouts of the tables with the most fields, field by field.
TEST(Schema, LargeTablesHaveTheirExactLayouts) {
    // The field count is not stored here: a field too many or too few already makes the layout
    // text differ.
    struct Expected {
        const char *table;
        int keyCount;
        const char *layout;
    };
    const Expected expected[] = {
        {"apm4420k", 2,
         "Name A30 | Network A30 | Egress A1 | Exit Keypad A1 | Event Buffer Size A4 | "
         "Duplicate Timeout A2 | Card Format A30 | Keypad Only A2 | Max Occupancy A4 | "
         "Max Occupancy Output A3 | Disable Entry Head A1 | Current Occupancy A4 | Site Codes A20 | "
         "Egress Message A1 | Input Modules A2 | Output Modules A2 | Has Battery A1 | Supervised A1 | "
         "Keypad Index Number A3 | Keypad Enabled A1 | Panic On Time A3 | Panic Timeout A3 | "
         "Output Messages A1 | Keypad Time Schedule A30 | Last Message A6 | Passback Forgiveness A2 | "
         "Open Door On Egress A1 | Floors A2 | Sentinel Message A2 | Custom Wiegand A60 | "
         "Timed Antipassback A3 | Floor Pulse Time A3 | Limited Use Enabled A1 | "
         "Valid Access Exception A30 | InValid Access Exception A30 | Duress Exception A30 | "
         "Valid String A30 | Invalid String A30 | Duress String A30"},
        {"accesspt", 3,
         "Name A30 | Network A30 | APM A30 | Strike Point A3 | Switch Point A3 | Egress Point A3 | "
         "Contact Schedule A30 | Denied Access A1 | Strike Time A3 | Ajar Time A3 | Show Badge A3 | "
         "Valid Access Exception A30 | InValid Access Exception A30 | Duress Exception A30 | "
         "Door Ajar Exception A30 | Forced Open Exception A30 | Door Closed Exception A30 | "
         "Command Exception A30 | Graphic A30 | Locked A1 | Valid String A30 | Invalid String A30 | "
         "Duress String A30 | Door Ajar String A30 | Forced Open String A30 | Door Closed String A30 | "
         "Command String A30 | RedGreen LED A1 | Memory Strike A1"},
        {"network", 1,
         "Name A30 | Type A10 | Protocol A10 | Time Area A3 | Site Code A10 | Connect Schedule A30 | "
         "Description A250 | Baud Rate A6 | Comm Port A10 | Phone Number A20 | In Use A1 | Modified A1 | "
         "Password A12 | IPAddress A20"},
        {"timeint", 2,
         "Name A45 | Time Schedule Name A30 | Start Time A5 | Stop Time A5 | H1 Start Time A5 | "
         "H1 Stop Time A5 | H2 Start Time A5 | H2 Stop Time A5 | Monday A1 | Tuesday A1 | Wednesday A1 | "
         "Thursday A1 | Friday A1 | Saturday A1 | Sunday A1"},
        {"history", 2,
         "hisTimeStampTrig A11 | hisEHandle A8 | hisDateTimeTrig A22 | hisNet A30 | hisApm A30 | "
         "hisPoint A30 | hisState A30 | hisEntryExit A1 | hisAncData A30 | hisCard A16 | "
         "hisCardHolder A30 | hisTimeStampAck A11 | hisDateTimeAck A22 | hisOpAck A15 | hisComment A1"},
        {"audit", 7,
         "auditTimeStampTrig A11 | auditEHandle A8 | auditDateTimeTrig A22 | auditState A30 | "
         "auditExecutable A30 | auditAncData A30 | auditOperator A15 | auditNet A30 | auditApm A30 | "
         "auditPoint A30 | auditCard A16 | auditCardHolder A30"},
    };
    for (const Expected &e : expected) {
        const TableLayout *table = tableByName(e.table);
        // ASSERT leaves the test at an unknown table name, since the lines below dereference the
        // pointer. The later checks are EXPECTs, so a wrong layout does not hide a wrong key
        // count.
        ASSERT_NE(table, nullptr) << e.table;
        EXPECT_EQ(layoutOf(*table), e.layout) << e.table;
        EXPECT_EQ(table->keyCount, e.keyCount) << e.table;
    }
}

// Every table class: its table, name id, field count and key count.
TEST(Schema, EveryClassNamesItsTableIdAndCounts) {
    // id is the number under which the table's own name is stored. Its fields take the next ones:
    // network is 8560, so its fourth field, Time Area, is 8564, with the SQL spelling at 10564.
    struct Expected {
        const char *tableClass, *table;
        int id, fields, keys;
    };
    // One row for each class, not for each table: pxMultipleCard and pxAGCard both belong to
    // mulcard, so that table is looked up and checked twice.
    const Expected expected[] = {
        {"pxAPM", "apm", 8464, 11, 2}, {"pxAPM4410", "apm4410", 8208, 4, 2}, {"pxAPM4420", "apm4420", 8224, 12, 2},
        {"pxAPM4420e", "apm4420e", 8240, 14, 2}, {"pxAPM4420p", "apm4420p", 8256, 26, 2},
        {"pxAPM4420k", "apm4420k", 8288, 39, 2}, {"pxAPMZone", "apmzone", 8336, 7, 4},
        {"pxNetwork", "network", 8560, 14, 1}, {"pxComport", "comport", 8528, 12, 1},
        {"pxAccessPoint", "accesspt", 8352, 29, 3}, {"pxPoint", "point", 8592, 15, 3},
        {"pxInputPoint", "inputpt", 8544, 12, 3}, {"pxOutputPoint", "outputpt", 8576, 14, 3},
        {"pxPointGroup", "ptgroup", 8640, 7, 5}, {"pxPointGroupType", "ptgptype", 8624, 6, 1},
        {"pxPointInterlock", "interlck", 9040, 8, 7}, {"pxScript", "script", 9056, 3, 1},
        {"pxScheduler", "schduler", 8656, 10, 10}, {"pxCard", "card", 8480, 10, 1},
        {"pxCardGroups", "cdgroup", 8512, 3, 3}, {"pxCardGroupName", "cardgp", 8496, 2, 1},
        {"pxCardAG", "cardag", 8960, 2, 2}, {"pxCardByNumber", "cardnum", 8864, 3, 2},
        {"pxCardByName", "cardname", 8880, 2, 2}, {"pxMisc", "miscfld", 8752, 19, 1},
        {"pxBadge", "badge", 8976, 14, 1}, {"pxAccessGroup", "accgroup", 8384, 2, 1},
        {"pxAGCG", "agcgct", 8400, 3, 2}, {"pxAccessSchedule", "accsched", 8432, 5, 4},
        {"pxAccessInterval", "accint", 8448, 5, 3}, {"pxFloorSchedule", "flrsched", 9072, 6, 3},
        {"pxTimeSchedule", "timesch", 8672, 3, 1}, {"pxTimeInterval", "timeint", 8688, 15, 2},
        {"pxHoliday", "holiday", 8736, 8, 1}, {"pxOperator", "operator", 8704, 4, 1},
        {"pxException", "except", 8800, 12, 1}, {"pxGraphic", "graphic", 8816, 2, 1},
        {"pxInstruction", "instruct", 8832, 2, 1}, {"pxAlert", "alert", 8784, 15, 1},
        {"pxHistory", "history", 8720, 15, 2}, {"pxComment", "comment", 8896, 3, 2},
        {"pxAudit", "audit", 9088, 12, 7}, {"pxAPCard", "apcard", 8848, 4, 3},
        {"pxDoorCard", "doorcard", 8912, 3, 2}, {"pxMultipleCard", "mulcard", 8944, 1, 1},
        {"pxAGCard", "mulcard", 8944, 1, 1},
    };
    // Collects the classes the rows cover, for the check in the other direction after the loop.
    std::set<std::string> classesSeen;
    for (const Expected &e : expected) {
        const TableLayout *table = tableByName(e.table);
        ASSERT_NE(table, nullptr) << e.tableClass;
        EXPECT_EQ(table->id, e.id) << e.tableClass;
        EXPECT_EQ(table->fieldCount(), e.fields) << e.tableClass;
        EXPECT_EQ(table->keyCount, e.keys) << e.tableClass;
        // A table can carry several class names, and one match is enough. The null test comes
        // before std::string(names.table) because a slot may have no class. The record class must
        // be the table class plus "Record", so pxAPM goes with pxAPMRecord.
        bool named = false;
        for (const ClassNames &names : table->classes)
            named |= names.table && e.tableClass == std::string(names.table) &&
                     names.record == std::string(e.tableClass) + "Record";
        EXPECT_TRUE(named) << e.tableClass << " is not a class of " << e.table;
        classesSeen.insert(e.tableClass);
    }
    // The rows above prove that what is listed exists; this proves that what exists is listed. A
    // new table whose first class has no row here fails. Further classes of a table are not looked
    // at, so they need their row added by hand.
    for (const TableLayout *table : allTables())
        EXPECT_TRUE(classesSeen.count(table->classes[0].table)) << table->name;
}

TEST(Schema, FieldsAndFoldersThatDifferFromTheRule) {
    EXPECT_EQ(layoutOf(apm4410Table), "Name A30 | Network A30 | Egress A1 | Exit Keypad A1");
    // Builds the text for 19 fields, Number and then Field_1 to Field_18, which agrees with the
    // count of 19 given for miscfld in the class test.
    std::string misc = "Number A30";
    for (int i = 1; i <= 18; ++i)
        misc += " | Field_" + std::to_string(i) + " A25";
    EXPECT_EQ(layoutOf(miscfldTable), misc);
    EXPECT_EQ(layoutOf(badgeTable), "Datakey N8 | PhotoFile A12 | Template N8 | Changed A1 | Name A40 | CardNumber A40 | "
                                    "Field1 A40 | Field2 A40 | Field3 A40 | Field4 A40 | Field5 A40 | Field6 A40 | "
                                    "Field7 A40 | Field8 A40");
    EXPECT_EQ(badgeTable.folder, Folder::BadgeFile);
    // The unnamed fourth field would have the name id 8848 + 4 = 8852. The name-string tests check
    // that this id stays without a text.
    EXPECT_EQ(layoutOf(apcardTable), "Flags A6 | Card A2 | Intervals A30 | - S4");
    EXPECT_EQ(layoutOf(doorcardTable), "Flags A2 | Card A30 | Intervals N8");
    EXPECT_EQ(layoutOf(graphicTable), "Name A30 | Filename A98");
    EXPECT_EQ(layoutOf(instructTable), "Name A30 | Filename A98");
    // The operator's password field holds a password hash.
    EXPECT_EQ(layoutOf(operatorTable), "UserId A15 | Name A30 | Password A128 | Privilege Mask N8");
    // field() gives the position of a named field, which then indexes the field array. Looking it
    // up by name keeps the check valid if fields are added in front.
    EXPECT_EQ(bufferSize(exceptFields[field(exceptTable, "CCTV")]), 3u);
    EXPECT_EQ(bufferSize(exceptFields[field(exceptTable, "CCTV String")]), 31u);
    for (const char *daily : {"history", "comment", "audit"})
        EXPECT_EQ(tableByName(daily)->folder, Folder::History) << daily;
    // The alert table is checked by itself because it does not share the History folder with the
    // three tables above.
    EXPECT_EQ(alertTable.folder, Folder::Data);
}

// Samples ids from both sets, mostly where the two spellings differ.
TEST(NameStrings, TableAndFieldNamesWithTheirSqlSet) {
    const auto byId = stringsById();
    struct Case {
        int id;
        const char *text;
    };
    // An SQL name cannot be worked out from the display name by replacing blanks alone: 8342 is
    // "Count" but 10342 is "Uses_Count", and 8800 is "except" but 10800 is "xcept". Field ids
    // count from the table id, so 8771 is miscfld's 8752 plus 19, its last field, Field_18.
    const Case cases[] = {
        {8464, "apm"},           {8231, "Card Format"},      {8247, "Card Format"},
        {8263, "Card Format"},   {8295, "Card Format"},      {8342, "Count"},
        {10342, "Uses_Count"},   {10336, "apmzone"},         {8800, "except"},
        {10800, "xcept"},        {10801, "Name"},            {8754, "Field_1"},
        {8771, "Field_18"},      {10234, "Max_Occupancy_Output"},
        {10564, "Time_Area"},    {10365, "InValid_Access_Exception"}, {10380, "RedGreen_LED"},
        {8849, "Flags"},         {8851, "Intervals"},        {8913, "Flags"},
        {10915, "Intervals"},    {8945, "Card"},             {9100, "auditCardHolder"},
        {11100, "auditCardHolder"}, {8705, "UserId"},        {8708, "Privilege Mask"},
        {10708, "Privilege_Mask"},
    };
    for (const Case &c : cases) {
        auto it = byId.find(c.id);
        // Stops before the iterator is dereferenced, as end() has no entry to read.
        ASSERT_NE(it, byId.end()) << c.id;
        EXPECT_EQ(it->second, c.text) << c.id;
    }
    EXPECT_FALSE(byId.count(8852)) << "the logical door-card table's integer field has no name";
    // The SQL counterpart, 8852 + 2000, has to be missing as well.
    EXPECT_FALSE(byId.count(10852));
}

TEST(NameStrings, StayWithinTheirRangesAndLengths) {
    for (const auto &[id, text] : stringsById()) {
        // The two ranges have the same length and lie sqlIdOffset apart. Both ends belong to the
        // range.
        const bool display = id >= firstNameId && id <= lastNameId;
        const bool sql = id >= firstNameId + sqlIdOffset && id <= lastNameId + sqlIdOffset;
        EXPECT_TRUE(display || sql) << id;
        // An SQL id is first brought back to its display id, since tableById knows tables by that
        // one. A null result means the id belongs to a field, which gets the longer limit.
        const TableLayout *table = tableById(display ? id : id - sqlIdOffset);
        const std::size_t limit = table ? 9 : (display ? 24 : 39); // table names, field names
        EXPECT_LE(text.size(), limit) << id << " " << text;
        EXPECT_FALSE(text.empty()) << id;
        if (sql) {
            // Blanks are allowed in display names such as "Privilege Mask", but the SQL set has to
            // write "Privilege_Mask".
            EXPECT_EQ(text.find(' '), std::string::npos) << id << " " << text;
        }
    }
}

// Calls the registration twice in a row, then reads one text of each set back through the resource
// lookup. The unnamed field's id must still be unknown there, so registering may not add an empty
// entry for it.
TEST(NameStrings, RegisteringTwiceIsHarmless) {
    registerNameStrings();
    registerNameStrings();
    EXPECT_EQ(res::loadString(8704), "operator");
    EXPECT_EQ(res::loadString(10342), "Uses_Count");
    EXPECT_FALSE(res::hasString(8852));
}
