#include "common/strlist.h"
#include "common/pxclass_detail.h"
#include "px_fixture.h"

using namespace pxtest;
using orvessa::msgbox::Answer;

PX_ON_BOTH_ENGINES(TableLayerTest);

TEST_P(TableLayerTest, OneFullPathWhateverTheFolderEndsWith) {
    const std::string root = site.root().string();
    struct Case {
        const char *folder;
        std::string path;
    };
    const Case cases[] = {
        {"C:\\Data", "C:\\Data\\door.db"},
        {"C:\\Data\\", "C:\\Data\\door.db"},
        {nullptr, "C:\\Data\\door.db"}, // the data folder of [Commander] "DataBaseDir"
        {"", "door.db"},
        {"/srv/site", "/srv/site/door.db"},
        {"/srv/site/", "/srv/site/door.db"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pxDoor(c.folder).FullPath(), c.path) << (c.folder ? c.folder : "(none)");

    pxDoor door;
    EXPECT_EQ(door.TableName(), "door");
    EXPECT_EQ(door.FieldNames[2], "Count");
    EXPECT_EQ(door.KeyCount(), 2);
    pxClass longNames(60200, 1, 1);
    longNames.SetField(0, 60201, 'A', 5);
    EXPECT_EQ(longNames.TableName(), "averyvery");
    EXPECT_EQ(longNames.FieldNames[0], "A display name of thirty ");
    char name[32] = "";
    EXPECT_STREQ(longNames.GetFieldName(0, name), "A display name of thirty");
}

TEST_F(EngineTableTest, CreateMakesTheFileOnceAndWarnsOfAnOlderLayout) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    EXPECT_TRUE(std::filesystem::exists(doorFile()));
    EXPECT_TRUE(door.Create()); // exists: looked at, nothing to say
    EXPECT_TRUE(boxes.boxes.empty());

    pxDoor older(nullptr, 4);
    EXPECT_TRUE(older.Create());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "C:\\Data\\door.db is out of date. Please run the convert and rebuild the database files.");
    EXPECT_EQ(boxes.boxes[0].caption, "Warning");
}

TEST_F(EngineTableTest, CreateOnADamagedFileAsksForTheRepairTool) {
    orvessa::test::writeFile(doorFile(), std::string(5000, 'x'));
    pxDoor door;
    EXPECT_FALSE(door.Create());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "C:\\Data\\door.db has error 16128. Please run vosker.exe on the file.");

    // A file cut short reads as an index out of date, twice (50 ms apart).
    std::filesystem::remove(doorFile());
    ASSERT_TRUE(door.Create());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(door.Insert(*std::make_unique<pxDoorRecord>(("D" + std::to_string(1000 + i)).c_str(), "A")));
    orvessa::dbengine::shutdown();
    const std::string bytes = orvessa::test::readFile(doorFile());
    orvessa::test::writeFile(doorFile(), bytes.substr(0, bytes.size() / 2));
    boxes.boxes.clear();
    door.Create();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "C:\\Data\\door.db has error Index Out Of Date. Please run vosker.exe on the file.");
    EXPECT_EQ(orvessa::test::readFile(doorFile()), bytes.substr(0, bytes.size() / 2));
}

TEST_P(TableLayerTest, RowsByKey) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Dock", "B", 2, 7, "I"}, {"Dock", "A", 1.5, -3}, {"Gate", "A"}});
    EXPECT_EQ(door.RecordCount(), 3);

    pxDoorRecord found("Dock", "A");
    ASSERT_TRUE(door.Find(found));
    EXPECT_EQ(found.Count, 1.5);
    EXPECT_EQ(found.Level, -3);
    pxDoorRecord byName("Dock", "");
    ASSERT_TRUE(door.FindByKeys(byName, 1)); // first of its name in key order
    EXPECT_STREQ(byName.Zone, "A");
    pxDoorRecord missing("Dock", "C");
    EXPECT_FALSE(door.Find(missing));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kRowNotFound) << "no such row, not a failure";
    EXPECT_FALSE(door.IsOpen()); // each operation closes what it opened

    pxDoorRecord changed("Dock", "B", 9, 1, "F");
    ASSERT_TRUE(door.Update(changed));
    pxDoorRecord check("Dock", "B");
    ASSERT_TRUE(door.Find(check));
    EXPECT_TRUE(check.IsEqual(changed));
    ASSERT_TRUE(door.Delete(check));
    EXPECT_FALSE(door.Find(check));
    EXPECT_EQ(door.RecordCount(), 2);
    pxDoorRecord dup("Gate", "A");
    EXPECT_FALSE(door.Insert(dup));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kDuplicateKey);
    // A key text that fills its whole buffer, terminator included, is longer than its field.
    pxDoorRecord overlong("Gate", "A");
    std::memset(overlong.Name, 'N', sizeof overlong.Name);
    EXPECT_FALSE(door.Insert(overlong));
    if (!sql()) {
        EXPECT_EQ(door.LastResult(), orvessa::dbengine::kFailure);
        EXPECT_NE(orvessa::dbengine::lastError().message.find("longer than key field \"Name\""), std::string::npos);
    }
    EXPECT_EQ(door.RecordCount(), 2);
}

// Many rows by key at once, each as Find gives it: found or not, its fields, and the read it
// remembers for a later update.
TEST_P(TableLayerTest, FindEachFindsWhatFindFinds) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Dock", "B", 2, 7, "I"}, {"Dock", "A", 1.5, -3}, {"Gate", "A", 4}});
    pxDoorRecord dockA("Dock", "A"), missing("Dock", "C"), gate("Gate", "A"), overlong("Gate", "A");
    std::memset(overlong.Name, 'N', sizeof overlong.Name);
    const std::vector<pxRecord *> records{&dockA, &missing, &overlong, &gate};
    std::vector<bool> found;
    ASSERT_TRUE(door.FindEach(records, found));
    EXPECT_EQ(found, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(dockA.Count, 1.5);
    EXPECT_EQ(dockA.Level, -3);
    EXPECT_EQ(gate.Count, 4);
    EXPECT_FALSE(door.IsOpen()) << "closed again, as after Find";
    ASSERT_TRUE(door.FindEach({}, found));
    EXPECT_TRUE(found.empty());

    pxDoorRecord changed("Gate", "A", 5);
    ASSERT_TRUE(door.Update(changed));
    gate.Count = 6;
    EXPECT_FALSE(door.Update(gate)) << "the row changed since FindEach read it";
    dockA.Count = 2.5;
    EXPECT_TRUE(door.Update(dockA)) << "unchanged since";
    pxDoorRecord check("Dock", "A");
    ASSERT_TRUE(door.Find(check));
    EXPECT_EQ(check.Count, 2.5);
}

// Rows written many at a time within a run: only those still as given go (another program's
// change stands), and rows put over their keys replace what is there; keys of quotes, commas,
// braces and backslashes, a key's first field shared by all or not, a key asked twice.
TEST_P(TableLayerTest, RowsGoOnlyAsReadAndPutRowsReplaceTheirKeys) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    const char *odd = "G\"a,{}\\ x";
    fill(door, {{"Dock", "B", 2, 7, "I"}, {"Dock", "A", 1.5, -3}, {odd, "A", 4}, {"Gate", "C", 1}});
    pxDoorRecord dockA("Dock", "A", 1.5, -3), dockB("Dock", "B", 2, 7, "I"), oddA(odd, "A", 4), yard("Yard", "A");
    pxDoorRecord other("Dock", "A", 9, -3);
    ASSERT_TRUE(pxDoor().Update(other)) << "another program changes a row";

    std::vector<bool> deleted;
    ASSERT_TRUE(door.BeginChanges());
    ASSERT_TRUE(door.DeleteRowsAsRead({&dockA, &dockB, &oddA, &yard}, deleted));
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(deleted, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(door.RecordCount(), 2);

    pxDoorRecord putA("Dock", "A", 3), putOdd(odd, "A", 7, 1, "F"), putC("Gate", "C", 8);
    ASSERT_TRUE(door.BeginChanges());
    ASSERT_TRUE(door.PutRows({&putA, &putOdd, &putC}));
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(door.RecordCount(), 3);

    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one first key field" : "first key fields apart");
        pxDoorRecord a("Dock", "A"), z("Dock", "Z"), b(shared ? "Dock" : odd, "A"), again("Dock", "A");
        std::vector<bool> found;
        ASSERT_TRUE(door.FindEach({&a, &z, &b, &again}, found));
        EXPECT_EQ(found, (std::vector<bool>{true, false, true, true}));
        EXPECT_EQ(a.Count, 3);
        EXPECT_EQ(again.Count, 3);
        if (!shared) {
            EXPECT_EQ(b.Count, 7);
            EXPECT_STREQ(b.Flags, "F");
        }
    }
    ASSERT_TRUE(door.BeginChanges());
    pxDoorRecord goneC("Gate", "C"), goneOdd(odd, "A");
    EXPECT_TRUE(door.DeleteRows({&goneC, &goneOdd}));
    ASSERT_TRUE(door.EndChanges());
    EXPECT_EQ(door.RecordCount(), 1);
}

// Rows replaced as read, both at once: only the rows still as given go, and only theirs come,
// over the row of their key; a replacement of a key that goes too. On the server the whole is
// one statement that needs no run and, refused, keeps nothing; on a table file it is a run's.
TEST_P(TableLayerTest, RowsReplacedAsReadWhereTheyStillStandAndNoOthers) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Dock", "A", 1.5, -3}, {"Dock", "B", 2, 7}, {"Gate", "C", 1}, {"Dock", "I", 5}, {"Dock", "D", 3}});
    pxDoorRecord other("Dock", "A", 9, -3);
    ASSERT_TRUE(pxDoor().Update(other)) << "another program changes a row";
    auto replace = [&](const std::vector<pxRecord *> &rows, const std::vector<pxRecord *> &with,
                       std::vector<bool> &replaced) {
        if (!UsingSql && !door.BeginChanges())
            return false;
        const bool done = door.ReplaceRowsAsRead(rows, with, replaced);
        if (UsingSql)
            return done;
        return done ? door.EndChanges() : !door.CancelChanges();
    };
    auto countOf = [&](const char *name, const char *zone) {
        pxDoorRecord row(name, zone);
        return door.Find(row) ? row.Count : -1.0;
    };

    pxDoorRecord dockA("Dock", "A", 1.5, -3), dockB("Dock", "B", 2, 7), dockD("Dock", "D", 3), yard("Yard", "A");
    pxDoorRecord forA("Dock", "X", 1), overI("Dock", "I", 6), forYard("Yard", "I", 1);
    std::vector<bool> replaced;
    ASSERT_TRUE(replace({&dockA, &dockB, &dockD, &yard}, {&forA, &overI, nullptr, &forYard}, replaced));
    EXPECT_EQ(replaced, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(countOf("Dock", "A"), 9);
    EXPECT_EQ(countOf("Dock", "B"), -1);
    EXPECT_EQ(countOf("Dock", "D"), -1);
    EXPECT_EQ(countOf("Dock", "I"), 6);
    EXPECT_EQ(countOf("Dock", "X"), -1) << "its row was not as read";
    EXPECT_EQ(countOf("Yard", "I"), -1) << "its row was not there";

    pxDoorRecord gateC("Gate", "C", 1), sameKey("Gate", "C", 8);
    ASSERT_TRUE(replace({&gateC}, {&sameKey}, replaced));
    EXPECT_EQ(replaced, (std::vector<bool>{true}));
    EXPECT_EQ(countOf("Gate", "C"), 8);
    EXPECT_EQ(door.RecordCount(), 3);

    if (UsingSql) {
        pxDoorRecord dockI("Dock", "I", 6), gate("Gate", "C", 8), q1("Dock", "Q", 1), q2("Dock", "Q", 2);
        EXPECT_FALSE(replace({&dockI, &gate}, {&q1, &q2}, replaced)) << "one key written twice";
        EXPECT_EQ(replaced, (std::vector<bool>{false, false}));
        EXPECT_EQ(countOf("Dock", "I"), 6);
        EXPECT_EQ(countOf("Gate", "C"), 8);
        EXPECT_EQ(countOf("Dock", "Q"), -1);
    }
}

// On the table engine only; a blank row goes to the SQL server without a question.
TEST_P(TableLayerTest, ABlankRowIsWrittenOnlyWhenTheOperatorSaysYes) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    pxDoorRecord blank;
    if (sql()) {
        EXPECT_TRUE(door.Insert(blank));
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(door.RecordCount(), 1);
        return;
    }
    boxes.answers = {Answer::no};
    EXPECT_FALSE(door.Insert(blank));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The program has tried to insert a blank record. Insert?");
    EXPECT_EQ(boxes.boxes[0].caption, "Blank Record");
    EXPECT_EQ(boxes.boxes[0].style.buttons, orvessa::msgbox::Buttons::yesNo);
    EXPECT_EQ(door.RecordCount(), 0);
    boxes.answers = {Answer::yes};
    EXPECT_TRUE(door.Insert(blank));
    EXPECT_EQ(door.RecordCount(), 1);
}

// Mended: an update or delete that matches no row reports false and writes nothing.
TEST_P(TableLayerTest, UpdateAndDeleteOfAMissingRowFail) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Dock", "A", 1}});
    pxDoorRecord ghost("Dock", "Z", 5);
    EXPECT_FALSE(door.Update(ghost));
    EXPECT_FALSE(door.Delete(ghost));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kRowNotFound) << "no such row, not a failure";
    EXPECT_EQ(keys(door), "Dock/A ");
    pxDoorRecord row("Dock", "A");
    ASSERT_TRUE(door.Find(row));
    EXPECT_EQ(row.Count, 1);
}

// Mended: Replace deletes and inserts in one transaction, so a failed insert keeps the old row.
TEST_P(TableLayerTest, ReplaceKeepsTheOldRowWhenTheNewOneCannotGoIn) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Dock", "A", 1}, {"Gate", "A", 2}});
    pxDoorRecord oldRow("Dock", "A", 1), clash("Gate", "A", 3);
    EXPECT_FALSE(door.Replace(oldRow, clash));
    EXPECT_EQ(keys(door), "Dock/A Gate/A ");
    pxDoorRecord moved("Hall", "B", 4);
    EXPECT_TRUE(door.Replace(oldRow, moved));
    EXPECT_EQ(keys(door), "Gate/A Hall/B ");
    // The same record on both sides only inserts.
    pxDoorRecord extra("Attic", "C");
    EXPECT_TRUE(door.Replace(extra, extra));
    EXPECT_EQ(keys(door), "Attic/C Gate/A Hall/B ");
    // A new row without any text is asked about before anything changes (table engine only).
    pxDoorRecord blank;
    boxes.answers = {Answer::no};
    EXPECT_EQ(door.Replace(moved, blank), sql());
    EXPECT_EQ(keys(door), sql() ? "/ Attic/C Gate/A " : "Attic/C Gate/A Hall/B ");
}

TEST_F(EngineTableTest, AKeptOpenTableReopensOnItsFiftiethOpen) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Old", "A"}});
    ASSERT_TRUE(door.OpenAndLock());
    EXPECT_TRUE(orvessa::dbengine::tableInUse(door.FullPath()));

    // Put another file in the table's place: the kept-open table goes on reading what it
    // opened until its fiftieth Open (each Find opens once).
    const std::string fresh = (dataDir() / "fresh" / "door.db").string();
    std::filesystem::create_directories(dataDir() / "fresh");
    {
        pxDoor other(fresh.substr(0, fresh.size() - 8).c_str());
        ASSERT_TRUE(other.Create());
        fill(other, {{"New", "A"}});
    }
    ASSERT_TRUE(orvessa::dbengine::renameOverFile(fresh, doorFile()));
    pxDoorRecord oldRow("Old", "A");
    for (int open = 1; open <= 49; ++open)
        ASSERT_TRUE(door.Find(oldRow)) << "open " << open;
    EXPECT_FALSE(door.Find(oldRow)); // the 50th: reopened on the new file
    pxDoorRecord newRow("New", "A");
    EXPECT_TRUE(door.Find(newRow));
    EXPECT_TRUE(door.IsOpen());

    ASSERT_TRUE(door.UnlockAndClose());
    EXPECT_FALSE(door.IsOpen());
}

// Mended: OpenAndLock says when the open failed, and a throwing open is retried a bounded
// number of times.
TEST_F(EngineTableTest, FailedOpensAreReportedAndRetriedBoundedly) {
    pxDoor missing;
    EXPECT_FALSE(missing.OpenAndLock());
    EXPECT_FALSE(missing.IsOpen());
    missing.UnlockAndClose();

    int attempts = 0;
    const auto result = pxdetail::OpenWithRetries(
        [&]() -> orvessa::dbengine::Result {
            ++attempts;
            throw std::runtime_error("engine fault");
        },
        "C:\\Data\\door.db");
    EXPECT_EQ(result, orvessa::dbengine::kFailure);
    EXPECT_EQ(attempts, pxdetail::kTableOpenAttempts);
    ASSERT_EQ(boxes.boxes.size(), static_cast<std::size_t>(pxdetail::kTableOpenAttempts));
    EXPECT_EQ(boxes.boxes[0].text, "Table Open Exception");
    EXPECT_EQ(boxes.boxes[0].caption, "C:\\Data\\door.db");

    attempts = 0;
    EXPECT_EQ(pxdetail::OpenWithRetries(
                  [&]() -> orvessa::dbengine::Result {
                      if (++attempts == 1)
                          throw std::runtime_error("once");
                      return 0;
                  },
                  "x"),
              0);
    EXPECT_EQ(attempts, 2);
}

// Texts that mean something to an SQL server are values like any other: they go in and come
// back unchanged, by key, by condition and by list, and nothing else happens.
TEST_P(TableLayerTest, HostileTextsRoundTripUnchanged) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Dock", "A"}});
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const std::string texts[] = {"O'Brien", "a;b", "'; drop table card; --", "\\'\"; --", "50%_*?"};
    for (const auto &text : texts) {
        pxTestCardRecord row(text, text, 1);
        ASSERT_TRUE(cards.Insert(row)) << text;
    }
    for (const auto &text : texts) {
        pxTestCardRecord byKey(text);
        ASSERT_TRUE(cards.Find(byKey)) << text;
        EXPECT_EQ(std::string(byKey.Holder), text);
        pxTestCardRecord byCondition;
        ASSERT_TRUE(cards.FindWhere(byCondition, {{1, text}})) << text;
        EXPECT_EQ(std::string(byCondition.Number), text);
    }
    StringList holders;
    EXPECT_TRUE(cards.FieldListWhere(holders, 1, 0, "'; drop table card; --"));
    ASSERT_EQ(holders.GetItemsInContainer(), 1u);
    EXPECT_TRUE(cards.ChangeFieldValue(1, "O'Brien", "O'Brien'; --"));
    pxTestCardRecord changed("O'Brien");
    ASSERT_TRUE(cards.Find(changed));
    EXPECT_STREQ(changed.Holder, "O'Brien'; --");
    pxTestCardRecord gone("'; drop table card; --");
    EXPECT_TRUE(cards.Delete(gone));
    EXPECT_EQ(cards.RecordCount(), 4);
    EXPECT_EQ(keys(door), "Dock/A ");
}

// Card numbers and privilege masks are stored whole; a fraction stays a fraction, in a key
// too; a text longer than its field is cut to the field.
TEST_P(TableLayerTest, NumbersAndTextsKeepTheirValues) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const double values[] = {9999999999.0, 4294967295.0, 9007199254740991.0, -12.75, 0.1};
    for (double value : values) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        pxTestCardRecord row(text, "", value);
        ASSERT_TRUE(cards.Insert(row)) << text;
        pxTestCardRecord back(text), byValue;
        ASSERT_TRUE(cards.Find(back)) << text;
        EXPECT_EQ(back.Mask, value);
        ASSERT_TRUE(cards.FindWhere(byValue, {{2, text}})) << text;
        EXPECT_STREQ(byValue.Number, text);
    }
    pxTestCardRecord update("0.10000000000000001", "", 1.5), updated("0.10000000000000001");
    ASSERT_TRUE(cards.Update(update));
    ASSERT_TRUE(cards.Find(updated));
    EXPECT_EQ(updated.Mask, 1.5);
    pxTestCardRecord wide("W"), cut("W");
    std::memset(wide.Holder, 'h', sizeof wide.Holder); // no terminator: one character too many
    ASSERT_TRUE(cards.Insert(wide));
    ASSERT_TRUE(cards.Find(cut));
    EXPECT_EQ(std::string(cut.Holder), std::string(40, 'h'));

    pxClass readings(kReadingId, 2, 1);
    readings.SetField(0, kReadingId + 1, 'N', 8);
    readings.SetField(1, kReadingId + 2, 'A', 10);
    ASSERT_TRUE(readings.Create());
    for (double value : {12.0, 12.75}) {
        pxReadingRecord row(value, value == 12 ? "twelve" : "fraction");
        ASSERT_TRUE(readings.Insert(row));
    }
    pxReadingRecord key(12.75, "");
    ASSERT_TRUE(readings.Find(key));
    EXPECT_STREQ(key.Note, "fraction");
    pxReadingRecord changed(12.75, "changed");
    ASSERT_TRUE(readings.Update(changed));
    pxReadingRecord whole(12, "");
    ASSERT_TRUE(readings.Find(whole));
    EXPECT_STREQ(whole.Note, "twelve");
}

namespace {

// A door row with buffers of the letters and sizes given, instead of the table's own.
class pxShapedRecord : public pxRecord {
public:
    explicit pxShapedRecord(const std::vector<std::pair<char, int>> &shape)
        : pxRecord(static_cast<int>(shape.size())), storage_(shape.size()) {
        for (std::size_t i = 0; i < shape.size(); ++i) {
            storage_[i].assign(static_cast<std::size_t>(shape[i].second) + 8, 0);
            SetField(static_cast<int>(i), storage_[i].data(), shape[i].second, shape[i].first);
        }
    }
    const char *Text(int i) const { return storage_[static_cast<std::size_t>(i)].data(); }
    std::int32_t Short(int i) const {
        std::int32_t value = 0;
        std::memcpy(&value, storage_[static_cast<std::size_t>(i)].data(), sizeof value);
        return value;
    }

private:
    std::vector<std::vector<char>> storage_;
};

} // namespace

// A row whose buffers are not the table's fields goes field by field through the engine's
// calls: a narrow text buffer gets its text cut before a character, a text buffer for a number
// field the number as text. A short beyond 16 bits and a text for a number field are refused.
TEST_F(EngineTableTest, RowsShapedOtherwiseThanTheTableGoThroughTheFieldCalls) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fill(door, {{"Z\xC3\xBCrich", "ABCD", 12.75, 7, "F"}});
    pxShapedRecord narrow({{'A', 4}, {'A', 3}, {'A', 16}, {'S', 4}, {'A', 2}});
    ASSERT_TRUE(door.FirstRow(narrow));
    EXPECT_STREQ(narrow.Text(0), "Z\xC3\xBC");
    EXPECT_STREQ(narrow.Text(1), "AB");
    EXPECT_STREQ(narrow.Text(2), "12.75");
    EXPECT_EQ(narrow.Short(3), 7);
    EXPECT_STREQ(narrow.Text(4), "F");
    pxShapedRecord narrower({{'A', 3}, {'A', 5}, {'N', 8}, {'S', 4}, {'A', 2}});
    ASSERT_TRUE(door.FirstRow(narrower));
    EXPECT_STREQ(narrower.Text(0), "Z") << "the two bytes of one character are not split";

    pxDoorRecord wide("Wide", "A", 1, 70000, "F");
    EXPECT_FALSE(door.Insert(wide));
    EXPECT_NE(orvessa::dbengine::lastError().message.find("does not fit a short field"), std::string::npos);
    EXPECT_FALSE(door.Insert(narrow)) << "a text for a number field";
    EXPECT_EQ(door.RecordCount(), 1);
}

TEST(pxRecordTest, AssignCopiesAndIsEqualComparesWholeBuffers) {
    pxDoorRecord a("Dock", "A", 2, 3, "F");
    pxDoorRecord copy(a);
    EXPECT_TRUE(copy.IsEqual(a));
    EXPECT_STREQ(copy.Name, "Dock");
    EXPECT_NE(copy.Field(0), a.Field(0)); // its own buffers
    // Bytes after the terminating zero count too.
    pxDoorRecord b(a);
    b.Name[8] = 'x';
    EXPECT_STREQ(b.Name, "Dock");
    EXPECT_FALSE(b.IsEqual(a));
    b = a;
    EXPECT_TRUE(b.IsEqual(a));
    pxDoorRecord empty1, empty2;
    EXPECT_TRUE(empty1.IsEqual(empty2));
    EXPECT_EQ(empty1.Count, 0.0);
    EXPECT_EQ(a.TypeOf(3), 'S');
    EXPECT_EQ(a.SizeOf(3), 4);
}

TEST(pxRecordDeathTest, FieldIndexOutsideTheRowStops) {
    EXPECT_DEATH(
        {
            pxDoorRecord row;
            row.SetField(5, nullptr, 0, 'A');
        },
        "Assertion failed: i>=0 && i<numrecs, module pxclass");
    EXPECT_DEATH(
        {
            pxDoor door;
            char name[32];
            door.GetFieldName(5, name);
        },
        "Assertion failed: i>=0 && i<FieldCount, module pxclass");
}
