/*
 * Checks what table and row classes work out for themselves: names, paths, field layouts, buffer
 * sizes and the conversion of an alert into other rows. The tests construct objects and ask them
 * questions; no row is inserted or looked up. Where a folder comes from the settings, the test
 * writes the temporary site's ini before it constructs the table. UsingSql is global too, and is
 * set just around the constructors that need it.
 */
#include "common/pxmanager.h"
#include "common/pxtables/badge.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

using namespace orvessa;

TEST(TableClasses, DescribeTheirTablesFromTheLayouts) {
    test::TempSite site;
    pxAPM4420k models("C:\\Data");
    EXPECT_EQ(models.TableName(), "apm4420k");
    EXPECT_EQ(models.FullPath(), "C:\\Data\\apm4420k.db");
    EXPECT_EQ(models.FieldCount, 39);
    EXPECT_EQ(models.KeyCount(), 2);
    // Index 29 is the thirtieth field, since these arrays count from 0. Its id is the table's id
    // plus 1 plus the index: 8288 + 30 = 8318.
    EXPECT_EQ(models.FieldTypes[29], 'A');
    EXPECT_EQ(models.FieldSizes[29], 60);
    EXPECT_EQ(models.FieldNames[29], "Custom Wiegand");
    EXPECT_EQ(models.FieldIds[29], 8288 + 30);
    EXPECT_EQ(pxScheduler().KeyCount(), 10);
    EXPECT_EQ(pxAPMZone().FieldNames[5], "Count");
    char name[32] = "";
    EXPECT_STREQ(pxCardByNumber().GetFieldName(0, name), "IntNumber");
    EXPECT_EQ(pxCardByNumber().FieldTypes[0], 'N');
    // A folder with or without its separator gives the same file.
    EXPECT_EQ(pxCard("C:\\Data\\").FullPath(), pxCard("C:\\Data").FullPath());
}

TEST(TableClasses, InSqlModeTakeTheSqlNames) {
    test::TempSite site;
    UsingSql = true;
    pxException responses;
    pxAPMZone zones;
    pxBadge badges;
    // Switched off before the checks, so the names and UsesSql below show what the objects kept
    // from their construction. It also leaves the global as other tests expect it.
    UsingSql = false;
    EXPECT_EQ(responses.TableName(), "xcept");
    EXPECT_TRUE(responses.UsesSql());
    // The same field is "Count" in file mode, as the test above checks, while "Name" is the same
    // in SQL mode.
    EXPECT_EQ(zones.FieldNames[5], "Uses_Count");
    EXPECT_EQ(zones.FieldNames[0], "Name");
    EXPECT_FALSE(badges.UsesSql()) << "the badge table stays a table file";
}

TEST(RowClasses, EmptyRowsCopiesAndFields) {
    pxCardByNumberRecord first, second;
    EXPECT_TRUE(first.IsEqual(second));
    EXPECT_EQ(first.Number("IntNumber"), 0.0);
    EXPECT_EQ(first.numrecs, 3);
    // SizeOf counts the bytes of the buffer: 8 for a number, and for a text its width plus the
    // terminator, so 31 leaves room for 30 bytes.
    EXPECT_EQ(first.SizeOf(0), 8);
    EXPECT_EQ(first.SizeOf(1), 31);

    first.SetNumber("IntNumber", 4711);
    first.SetText("Name", "Ada Lovelace");
    EXPECT_FALSE(first.IsEqual(second));
    pxCardByNumberRecord copy(first);
    EXPECT_TRUE(copy.IsEqual(first));
    EXPECT_NE(copy.Field(2), first.Field(2)) << "a copy holds its own buffers";
    second = first;
    EXPECT_STREQ(second.Text("Name"), "Ada Lovelace");

    // A text longer than its field is cut to the field's width.
    pxAPMRecord apm;
    // The width counts bytes, not characters. "Address" holds three, which the cases below rely
    // on.
    apm.SetText("Address", "12345");
    EXPECT_STREQ(apm.Text("Address"), "123");
    // ... never inside a character: a cut that would split one leaves the whole character out.
    apm.SetText("Address", "1\xc3\xa9\xc3\xa9");   // 1éé
    // The 1 takes one byte and é two, so the first é just fills the three bytes and the second is
    // dropped.
    EXPECT_STREQ(apm.Text("Address"), "1\xc3\xa9"); // 1é
    apm.SetText("Address", "12\xc3\xa9");            // 12é
    // Here é would need bytes three and four. Keeping byte three alone would leave broken UTF-8,
    // so the text ends after two bytes.
    EXPECT_STREQ(apm.Text("Address"), "12");
    apm.SetText("Address", "\xe2\x82\xac\xe2\x82\xac"); // €€
    EXPECT_STREQ(apm.Text("Address"), "\xe2\x82\xac");
    // The response's "CCTV" buffer holds two characters.
    pxExceptionRecord response;
    response.SetText("CCTV", "YY");
    EXPECT_STREQ(response.Text("CCTV"), "YY");
    EXPECT_EQ(response.SizeOf(pxExceptionRecord::Index("CCTV")), 3);
}

TEST(DailyTables, FilesByDayAndByName) {
    test::TempSite site;
    // The arguments are hour, minute, month, day and year, with the month counted from 0, so 2 is
    // March. The file names below count it from 1: 5 March 2001 becomes 030501.
    const timedate march5(0, 5, 2, 5, 2001); // 00:05 on 5 March 2001
    struct Case {
        std::unique_ptr<pxClass> table;
        const char *path;
    };
    Case cases[3];
    cases[0] = {std::make_unique<pxEvHistory>(march5.GetSeconds(), "C:\\hist"), "C:\\hist\\hi030501.db"};
    cases[1] = {std::make_unique<pxEvComment>(march5.GetSeconds(), "C:\\hist"), "C:\\hist\\co030501.db"};
    cases[2] = {std::make_unique<pxEvAudit>(march5.GetSeconds(), "C:\\hist"), "C:\\hist\\au030501.db"};
    for (const Case &c : cases)
        EXPECT_EQ(c.table->FullPath(), c.path);
    EXPECT_EQ(cases[0].table->TableName(), "hi030501");

    // The other way round: the day is read back from the name. 12, 31 and 99 give month 11 (from
    // 0), day 31 and year 1999, while the 00 in the next name gives 2000.
    pxEvHistory byName(std::string("hi123199"), "C:\\hist");
    EXPECT_EQ(byName.FullPath(), "C:\\hist\\hi123199.db");
    EXPECT_EQ(byName.Year, 1999);
    EXPECT_EQ(byName.Month, 11);
    EXPECT_EQ(byName.Day, 31);
    EXPECT_TRUE(byName.SetFile("hi010100", ""));
    EXPECT_EQ(byName.Year, 2000);
    EXPECT_EQ(byName.FullPath(), "C:\\hist\\hi010100.db") << "an empty folder keeps the current one";

    // A name that names no day is a clear failure, not another day.
    EXPECT_FALSE(byName.SetFile("hixx0105", ""));
    // The refused name still becomes the file, with the date fields at 0, so a caller must look at
    // the result of SetFile and not at the path. A name with folder parts, as below, leaves even
    // the path as it was.
    EXPECT_EQ(byName.FullPath(), "C:\\hist\\hixx0105.db");
    EXPECT_EQ(byName.Year, 0);
    EXPECT_EQ(byName.Month, 0);
    EXPECT_EQ(byName.Day, 0);
    EXPECT_FALSE(byName.SetFile("..\\..\\hi010100", ""));
    EXPECT_EQ(byName.FullPath(), "C:\\hist\\hixx0105.db") << "a name that leaves the folder changes nothing";
}

TEST(DailyTables, NoFolderIsTheHistoryFolder) {
    test::TempSite site;
    site.writeIni("[Commander]\nHistoryDir=D:\\History\n");
    timedate today;
    char name[16];
    // Builds the expected name from today's date, since a table constructed without a day or
    // folder takes both from its surroundings: the current day and HistoryDir.
    today.Format(name, sizeof name, "hi%m%d%y");
    EXPECT_EQ(pxHistory().FullPath(), std::string("D:\\History\\") + name + ".db");
    site.writeIni("");
    // With the setting gone and a null folder, the path falls back to the root of C:. Five
    // characters cover the folder and the "au" prefix and leave the date out.
    EXPECT_EQ(pxAudit(today.GetSeconds(), nullptr).FullPath().substr(0, 5), "C:\\au");
}

TEST(BadgeTable, LiesBesideTheDesignersFile) {
    test::TempSite site;
    EXPECT_EQ(pxBadge().FullPath(), "c:\\qarvo\\velcor.db");
    // BadgePath names the designer's own file; the table takes its folder and base name and swaps
    // the extension for .db. DataBaseDir is set as well to show that it has no say here.
    site.writeIni("[Badge]\nBadgePath=E:\\Badges\\site.idc\n[Commander]\nDataBaseDir=C:\\Data\n");
    pxBadge badges;
    EXPECT_EQ(badges.FullPath(), "E:\\Badges\\site.db");
    // The table name does not follow the file name, which is site.db here.
    EXPECT_EQ(badges.TableName(), "badge");
    EXPECT_EQ(pxWithDbExtension("/srv/badge/designer"), "/srv/badge/designer.db");
    // The dot in the folder name is not an extension, so .db is appended to the last part and
    // nothing is cut off.
    EXPECT_EQ(pxWithDbExtension("C:\\a.b\\designer"), "C:\\a.b\\designer.db");
}

TEST(AlertRows, BecomeHistoryAndCommentRows) {
    pxAlertRecord alert;
    alert.SetText("EHandle", "00000042");
    alert.SetText("Net", "Loop A");
    alert.SetText("Apm", "APM 1");
    alert.SetText("Point", "Front Door");
    alert.SetText("State", "2048");
    alert.SetText("DLong2", "12345");
    alert.SetText("DataStr", "ancillary");
    alert.SetText("EntryExit", "E");
    alert.SetText("CardHolder", "Ada Lovelace");
    // The acknowledgement fields are filled on purpose: the history row made from the alert must
    // leave its own ones empty.
    alert.SetText("TimeStampAck", "99");
    alert.SetText("OpAck", "op");
    const auto seconds = timedate(14, 30, 6, 4, 2024).GetSeconds();
    alert.SetText("TimeStampTrig", std::to_string(seconds));

    pxEvHistoryRecord history(alert);
    EXPECT_STREQ(history.Text("hisTimeStampTrig"), std::to_string(seconds).c_str());
    // Sixteen characters reach as far as the minutes; what follows them is not compared. Month 6
    // above, counted from 0, prints as 07.
    EXPECT_EQ(std::string(history.Text("hisDateTimeTrig")).substr(0, 16), "07/04/2024 14:30");
    EXPECT_STREQ(history.Text("hisState"), "2048");
    EXPECT_STREQ(history.Text("hisCard"), "12345");
    EXPECT_STREQ(history.Text("hisAncData"), "ancillary");
    EXPECT_STREQ(history.Text("hisComment"), "N");
    EXPECT_STREQ(history.Text("hisOpAck"), "");
    EXPECT_STREQ(history.Text("hisTimeStampAck"), "");

    // hisComment is a Y or N flag that depends on whether the alert has a comment text. The text
    // itself goes into the comment row, together with the alert's handle and trigger time.
    alert.SetText("CommentText", "checked the door");
    EXPECT_STREQ(pxEvHistoryRecord(alert).Text("hisComment"), "Y");
    pxEvCommentRecord comment(alert);
    EXPECT_STREQ(comment.Text("commEHandle"), "00000042");
    EXPECT_STREQ(comment.Text("commCommentText"), "checked the door");
    EXPECT_STREQ(comment.Text("commTimeStampTrig"), std::to_string(seconds).c_str());
}
