#include "engine_fixture.h"

#include <filesystem>
#include <functional>
#include <span>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::test;
using dbengine::kOk;

TEST(CreateTable, DescriptionIsKeptInTheFileAndNeverReplaced) {
    TempDir dir;
    const std::string path = (dir / "door.db").string();
    ASSERT_EQ(dbengine::createTable(path, doorTable()), kOk);
    EXPECT_EQ(dbengine::createTable(path, doorTable()), dbengine::kTableExists);

    std::unique_ptr<dbengine::Database> db;
    dbengine::Database::open(dbengine::OpenMode::readOnly, db);
    std::unique_ptr<dbengine::Cursor> cursor;
    ASSERT_EQ(db->openTable(path, dbengine::OpenMode::readOnly, cursor), kOk);
    const auto &desc = cursor->description();
    ASSERT_EQ(desc.fields.size(), 4u);
    EXPECT_EQ(desc.fields[1].name, "Zone");
    EXPECT_EQ(desc.fields[1].type, 'A');
    EXPECT_EQ(desc.fields[1].width, 4);
    EXPECT_EQ(desc.fields[3].type, 'S');
    EXPECT_EQ(desc.keyCount, 2);
    EXPECT_EQ(desc.indexName, "Full Name");
    EXPECT_EQ(cursor->properties().recordSize, 11 + 5 + 8 + 2);
    // One file at rest: nothing beside the table.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(CreateTable, RefusesBadDescriptionsAndMissingFolders) {
    TempDir dir;
    struct Case {
        const char *name;
        dbengine::TableDesc desc;
    };
    const Case cases[] = {
        {"no fields", {{}, 1, ""}},
        {"no key", {{{"A", 'A', 5}}, 0, ""}},
        {"key beyond fields", {{{"A", 'A', 5}}, 2, ""}},
        {"same name twice", {{{"Name", 'A', 5}, {"name", 'A', 5}}, 1, ""}},
        {"unknown type", {{{"A", 'X', 5}}, 1, ""}},
        {"text without width", {{{"A", 'A', 0}}, 1, ""}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dbengine::createTable((dir / "t.db").string(), c.desc), dbengine::kFailure) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "t.db")) << c.name;
    }
    EXPECT_EQ(dbengine::createTable((dir / "missing" / "t.db").string(), doorTable()), dbengine::kFailure);
    EXPECT_NE(dbengine::lastError().message.find("folder"), std::string::npos);
}

TEST_F(EngineTest, RowsComeInKeyOrderWhicheverOrderTheyWentIn) {
    auto c = open();
    for (auto [name, zone] : {std::pair{"Dock", "B"}, {"Atrium", "Z"}, {"Dock", "A"}, {"Cellar", "A"}})
        insert(*c, name, zone);
    EXPECT_EQ(walk(*c), "Atrium/Z Cellar/A Dock/A Dock/B ");

    std::vector<std::uint8_t> rec(c->properties().recordSize);
    ASSERT_EQ(c->setToEnd(), kOk);
    ASSERT_EQ(c->previous(rec.data()), kOk);
    EXPECT_EQ(text(*c, rec.data(), 2), "B");
    ASSERT_EQ(c->previous(rec.data()), kOk);
    EXPECT_EQ(text(*c, rec.data(), 2), "A");
    c->setToBegin();
    EXPECT_EQ(c->previous(rec.data()), dbengine::kAtBeginning);
    long count = 0;
    ASSERT_EQ(c->recordCount(count), kOk);
    EXPECT_EQ(count, 4);
}

TEST_F(EngineTest, SeekByKeyPrefixAndWholeKey) {
    auto c = open();
    insert(*c, "Dock", "B", 2);
    insert(*c, "Dock", "A", 1);
    insert(*c, "Cellar", "A", 3);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    auto key = row(*c, "Dock", "B");

    ASSERT_EQ(c->seekKey(1, key.data(), rec.data()), kOk); // first "Dock" row in key order
    EXPECT_EQ(text(*c, rec.data(), 2), "A");
    ASSERT_EQ(c->seekKey(0, key.data(), rec.data()), kOk);
    double count = 0;
    c->getNumber(rec.data(), 3, count);
    EXPECT_EQ(count, 2);
    // The cursor moves on from the row found.
    ASSERT_EQ(c->next(rec.data()), dbengine::kAtEnd);

    auto missing = row(*c, "Dock", "C");
    EXPECT_EQ(c->seekKey(0, missing.data(), rec.data()), dbengine::kRowNotFound);
    auto duplicate = row(*c, "Dock", "A");
    EXPECT_EQ(c->insert(duplicate.data()), dbengine::kDuplicateKey);
}

TEST_F(EngineTest, TextIsCutToItsWidthButAKeyIsRefused) {
    auto c = open();
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    struct Case {
        const char *value;
        int field;
        dbengine::Result result;
        const char *stored;
    };
    const Case cases[] = {
        {"1234", 2, kOk, "1234"},
        {"12345", 2, dbengine::kFailure, ""},        // key field: refused
        {"0123456789", 1, kOk, "0123456789"},        // exactly the width
        {"0123456789A", 1, dbengine::kFailure, ""},  // key field: refused
    };
    for (const auto &k : cases) {
        c->initRecord(rec.data());
        EXPECT_EQ(c->putText(rec.data(), k.field, k.value), k.result) << k.value;
        EXPECT_EQ(text(*c, rec.data(), k.field), k.stored) << k.value;
    }
    EXPECT_NE(dbengine::lastError().message.find("longer than key field \"Name\""), std::string::npos);

    // A non-key text field cuts, never inside a UTF-8 character.
    dbengine::TableDesc notes{{{"Id", 'A', 4}, {"Note", 'A', 4}}, 1, ""};
    const std::string path2 = (dir / "notes.db").string();
    ASSERT_EQ(dbengine::createTable(path2, notes), kOk);
    std::unique_ptr<dbengine::Cursor> n;
    ASSERT_EQ(db->openTable(path2, dbengine::OpenMode::readWrite, n), kOk);
    std::vector<std::uint8_t> r2(n->properties().recordSize);
    const std::pair<const char *, const char *> cuts[] = {
        {"abcdef", "abcd"}, {"abc\xC3\xA9", "abc"}, {"a\xE2\x82\xAC!", "a\xE2\x82\xAC"}, {"ab\xE2\x82\xAC", "ab"}};
    for (auto [in, out] : cuts) {
        ASSERT_EQ(n->putText(r2.data(), 2, in), kOk);
        EXPECT_EQ(text(*n, r2.data(), 2), out) << in;
    }
}

TEST_F(EngineTest, BadFieldAccessGivesClearFailures) {
    auto c = open();
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    char buf[16];
    double number;
    struct Case {
        const char *name;
        std::function<dbengine::Result()> call;
        const char *message;
    };
    const Case cases[] = {
        {"field 0", [&] { return c->getText(rec.data(), 0, buf, sizeof buf); }, "out of range 1..4"},
        {"field 5", [&] { return c->putText(rec.data(), 5, "x"); }, "out of range 1..4"},
        {"number from a text field", [&] { return c->getNumber(rec.data(), 1, number); }, "is of type A, not N"},
        {"short too large", [&] { return c->putShort(rec.data(), 4, 40000); }, "does not fit a short field"},
        {"no buffer", [&] { return c->putNumber(nullptr, 3, 1); }, "No record buffer"},
        {"no current row", [&] { return c->deleteCurrent(); }, "no current row"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(k.call(), dbengine::kFailure) << k.name;
        EXPECT_NE(dbengine::lastError().message.find(k.message), std::string::npos)
            << k.name << ": " << dbengine::lastError().message;
        EXPECT_EQ(dbengine::lastError().context.at(0), "Table: " + path) << k.name;
    }
}

TEST_F(EngineTest, ModifyDeleteAndRecordLock) {
    auto c = open();
    insert(*c, "Dock", "A", 1);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    auto key = row(*c, "Dock", "A");
    ASSERT_EQ(c->seekKey(0, key.data(), rec.data()), kOk);
    ASSERT_EQ(c->current(nullptr, true), kOk);
    bool locked = false;
    c->recordLocked(locked);
    EXPECT_TRUE(locked);
    auto changed = row(*c, "Dock", "A", 7);
    ASSERT_EQ(c->modifyCurrent(changed.data(), true), kOk);
    c->recordLocked(locked);
    EXPECT_FALSE(locked);
    EXPECT_EQ(c->releaseRecordLock(), dbengine::kNotLocked);

    // Another handle deletes the row: this cursor's row is gone.
    auto other = open();
    ASSERT_EQ(other->seekKey(0, key.data(), rec.data()), kOk);
    ASSERT_EQ(other->deleteCurrent(), kOk);
    EXPECT_EQ(other->deleteCurrent(), dbengine::kRowDeleted);
    EXPECT_EQ(c->modifyCurrent(changed.data(), true), dbengine::kRowDeleted);
    EXPECT_EQ(c->current(rec.data()), dbengine::kRowDeleted);
}

// A lock taken in a transaction may use the row as found in that same transaction; a row
// found before it began (by a seek, a walk's read-ahead, or an earlier transaction) is read again.
TEST_F(EngineTest, ALockInATransactionSeesWhatOthersWroteBeforeItBegan) {
    auto c = open(), other = open();
    for (const char *name : {"Dock", "Gate", "Yard"})
        insert(*c, name, "A", 1);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    auto countNow = [&] {
        double n = -1;
        EXPECT_EQ(c->getNumber(rec.data(), 3, n), kOk);
        return n;
    };
    auto writeOther = [&](const char *name, double count) {
        auto key = row(*other, name, "A");
        ASSERT_EQ(other->seekKey(0, key.data(), rec.data()), kOk);
        auto changed = row(*other, name, "A", count);
        ASSERT_EQ(other->current(nullptr, true), kOk);
        ASSERT_EQ(other->modifyCurrent(changed.data(), true), kOk);
    };
    auto dock = row(*c, "Dock", "A");
    // Found outside, written by another handle, locked inside.
    ASSERT_EQ(c->seekKey(0, dock.data(), rec.data()), kOk);
    writeOther("Dock", 2);
    ASSERT_EQ(c->beginTransaction(), kOk);
    ASSERT_EQ(c->current(rec.data(), true), kOk);
    EXPECT_EQ(countNow(), 2);
    ASSERT_EQ(c->commit(), kOk);
    // Found in one transaction, locked in the next.
    ASSERT_EQ(c->beginTransaction(), kOk);
    ASSERT_EQ(c->seekKey(0, dock.data(), rec.data()), kOk);
    ASSERT_EQ(c->commit(), kOk);
    writeOther("Dock", 3);
    ASSERT_EQ(c->beginTransaction(), kOk);
    ASSERT_EQ(c->current(rec.data(), true), kOk);
    EXPECT_EQ(countNow(), 3);
    ASSERT_EQ(c->commit(), kOk);
    // Stepped onto from rows read ahead before the transaction.
    c->setToBegin();
    ASSERT_EQ(c->next(rec.data()), kOk);
    writeOther("Gate", 4);
    ASSERT_EQ(c->beginTransaction(), kOk);
    ASSERT_EQ(c->next(rec.data()), kOk);
    ASSERT_EQ(c->current(rec.data(), true), kOk);
    EXPECT_EQ(countNow(), 4);
    ASSERT_EQ(c->commit(), kOk);
}

TEST_F(EngineTest, TransactionRollsBackEveryWrite) {
    auto c = open();
    insert(*c, "Keep", "A");
    ASSERT_EQ(c->beginTransaction(), kOk);
    insert(*c, "Gone", "A");
    auto key = row(*c, "Keep", "A");
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    ASSERT_EQ(c->seekKey(0, key.data(), rec.data()), kOk);
    ASSERT_EQ(c->deleteCurrent(), kOk);
    ASSERT_EQ(c->rollback(), kOk);
    EXPECT_EQ(walk(*c), "Keep/A ");
    EXPECT_EQ(c->commit(), dbengine::kFailure); // none open
}

TEST_F(EngineTest, BlocksReadOnFromTheCurrentRow) {
    auto c = open();
    for (int i = 0; i < 12; ++i)
        insert(*c, "Row" + std::to_string(10 + i), "A");
    std::vector<std::uint8_t> block(5 * c->properties().recordSize);
    std::vector<int> sizes;
    int rows = 0;
    c->setToBegin();
    for (dbengine::Result r = kOk; r == kOk;) {
        r = c->readBlock(5, block.data(), rows);
        sizes.push_back(rows);
    }
    EXPECT_EQ(sizes, (std::vector<int>{5, 5, 2}));
    EXPECT_EQ(text(*c, block.data() + c->properties().recordSize, 1), "Row21");
}

// One field of every row in key order, each text as getText gives it: numbers as decimal
// text, texts cut to the room given and never inside a UTF-8 character.
// A bulk read gives the rows next() gives, from where the cursor stands; a stop leaves the
// cursor on that row, and a row written by another handle meanwhile is read.
TEST_F(EngineTest, BulkReadsHandTheRowsOfTheWalk) {
    auto c = open();
    ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
    for (int i = 0; i < 700; ++i)
        insert(*c, "N" + std::to_string(1000 + i), i % 2 ? "B" : "A", i, i % 100);
    ASSERT_EQ(c->commit(), dbengine::kOk);
    const std::string all = walk(*c);
    std::string seen;
    c->setToBegin();
    auto take = [&](const std::uint8_t *rec) {
        seen += text(*c, rec, 1) + "/" + text(*c, rec, 2) + " ";
        return true;
    };
    EXPECT_EQ(c->readRows(take), dbengine::kAtEnd);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(c->readRows(take), dbengine::kAtEnd); // after the end: nothing more

    // Stopped at the 300th row, then on with next() and with another bulk read.
    seen.clear();
    c->setToBegin();
    int n = 0;
    EXPECT_EQ(c->readRows([&](const std::uint8_t *rec) { return take(rec) && ++n < 300; }), dbengine::kOk);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    ASSERT_EQ(c->current(rec.data()), dbengine::kOk);
    EXPECT_EQ(text(*c, rec.data(), 1), "N1299");
    ASSERT_EQ(c->next(rec.data()), dbengine::kOk);
    take(rec.data());
    auto other = open();
    insert(*other, "N9999", "A");
    EXPECT_EQ(c->readRows(take), dbengine::kAtEnd);
    EXPECT_EQ(seen, all + "N9999/A ");
}

namespace {

struct StopPlace {
    const char *name;
    int stopAfter; // rows taken, the last of them the stop's
};
using RowText = std::function<std::string(const std::uint8_t *)>;

// A bulk read stopped at each place leaves the cursor on the row taken (the one keyAt names);
// next() and another bulk read then hand the rest, so the walk sees all of it once, in order.
void ExpectEveryStopLeavesTheRest(dbengine::Cursor &c, std::span<const StopPlace> stops, int rows,
                                  const std::string &all, const RowText &name, const RowText &key,
                                  const std::function<std::string(int)> &keyAt) {
    std::vector<std::uint8_t> rec(c.properties().recordSize);
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.name);
        std::string seen;
        int n = 0;
        c.setToBegin();
        EXPECT_EQ(c.readRows([&](const std::uint8_t *r) {
            seen += name(r);
            return ++n < stop.stopAfter;
        }),
                  dbengine::kOk);
        ASSERT_EQ(c.current(rec.data()), dbengine::kOk);
        EXPECT_EQ(key(rec.data()), keyAt(stop.stopAfter));
        const dbengine::Result moved = c.next(rec.data());
        if (stop.stopAfter < rows) {
            ASSERT_EQ(moved, dbengine::kOk);
            seen += name(rec.data());
        } else {
            EXPECT_EQ(moved, dbengine::kAtEnd);
        }
        EXPECT_EQ(c.readRows([&](const std::uint8_t *r) {
            seen += name(r);
            return true;
        }),
                  dbengine::kAtEnd);
        EXPECT_EQ(seen, all);
    }
}

// The whole walk from the start by one bulk read, write made once the at-th row is taken.
std::string WalkWritingAt(dbengine::Cursor &c, int at, const RowText &name, const std::function<void()> &write) {
    std::string seen;
    int n = 0;
    c.setToBegin();
    EXPECT_EQ(c.readRows([&](const std::uint8_t *r) {
        seen += name(r);
        if (++n == at)
            write();
        return true;
    }),
              dbengine::kAtEnd);
    return seen;
}

} // namespace

// A long bulk read reads its blocks ahead while the rows before are taken: a stop anywhere
// leaves the cursor on that row with the rest still to come, and a write through another
// handle during the walk is read as the walk goes on.
TEST_F(EngineTest, LongBulkReadsStopAnywhereAndSeeWritesMeanwhile) {
    auto c = open();
    ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
    for (int i = 0; i < 6000; ++i)
        insert(*c, "N" + std::to_string(10000 + i), i % 2 ? "B" : "A");
    ASSERT_EQ(c->commit(), dbengine::kOk);
    const std::string all = walk(*c);
    auto name = [&](const std::uint8_t *r) { return text(*c, r, 1) + "/" + text(*c, r, 2) + " "; };
    const StopPlace stops[] = {
        {"in the first blocks", 100}, {"on the first long block's first row", 169},
        {"inside a long block", 1000}, {"on a long block's last row", 2216},
        {"on the next block's first row", 2217}, {"in the last block", 5000},
        {"on the last row", 6000}};
    ExpectEveryStopLeavesTheRest(*c, stops, 6000, all, name, [&](const std::uint8_t *r) { return text(*c, r, 1); },
                                 [](int n) { return "N" + std::to_string(10000 + n - 1); });

    // At the 1000th row another handle writes a row ahead of the walk and one behind it.
    auto other = open();
    const std::string seen = WalkWritingAt(*c, 1000, name, [&] {
        insert(*other, "N12500", "C");
        insert(*other, "N10001", "C");
    });
    std::string expected = all;
    expected.replace(expected.find("N12500/A "), 9, "N12500/A N12500/C ");
    EXPECT_EQ(seen, expected);
}

// A long bulk read of a query answer reads its blocks on several connections at once. It hands
// the rows next() gives; a stop anywhere, on either side of where one block ends and the next
// begins, leaves the cursor on that row; a write through another handle meanwhile is read; a
// damaged row far on fails the walk after exactly the rows before it.
TEST_F(EngineTest, ALongBulkReadOfAnAnswerGoesOnAcrossItsBlocks) {
    constexpr int kRows = 40000; // every other one in the answer
    {
        auto c = open();
        ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
        for (int i = 0; i < kRows; ++i)
            insert(*c, "N" + std::to_string(100000 + i), i % 2 ? "B" : "A", i, i % 300);
        ASSERT_EQ(c->commit(), dbengine::kOk);
    }
    auto answer = [&] {
        std::unique_ptr<dbengine::Statement> query;
        std::unique_ptr<dbengine::Cursor> rows;
        EXPECT_EQ(db->allocateStatement(query), dbengine::kOk);
        EXPECT_EQ(query->prepare(path + " | Name | Zone | Count | Level | \r\n | Check | Check = \"A\" | Check | Check | \r\n"),
                  dbengine::kOk)
            << dbengine::lastError().message;
        EXPECT_EQ(query->execute(rows), dbengine::kOk);
        return rows;
    };
    auto c = answer();
    ASSERT_TRUE(c);
    const std::string all = walk(*c);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    auto name = [&](const std::uint8_t *r) { return text(*c, r, 1) + "/" + text(*c, r, 2) + " "; };
    // From the 168th row on, blocks hold 1024, 2048, 4096 and then 8192 rows of the table, half
    // of them in the answer.
    const StopPlace stops[] = {
        {"in the first blocks", 100}, {"on the first block's last row", 680},
        {"on the second block's first row", 681}, {"on a later block's last row", 11944},
        {"on the block after's first row", 11945}, {"in the last block", 19000},
        {"on the last row", kRows / 2}};
    ExpectEveryStopLeavesTheRest(*c, stops, kRows / 2, all, name, [&](const std::uint8_t *r) { return text(*c, r, 1); },
                                 [](int n) { return "N" + std::to_string(100000 + 2 * (n - 1)); });

    // At the 5000th row, with the blocks after it read, another handle writes a row far ahead
    // of the walk and one behind it.
    auto other = open();
    const std::string seen = WalkWritingAt(*c, 5000, name, [&] {
        insert(*other, "N130001", "A");
        insert(*other, "N100001", "A");
    });
    std::string expected = all;
    expected.replace(expected.find("N130000/A "), 10, "N130000/A N130001/A ");
    EXPECT_EQ(seen, expected);
    other.reset();
    c.reset();

    // A short cell holding text, far on in the walk: the rows before it, then "damaged".
    dbengine::shutdown();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE rows SET c4 = 'x' WHERE c1 = 'N136000'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    c = answer();
    ASSERT_TRUE(c);
    int n = 0;
    EXPECT_EQ(c->readRows([&](const std::uint8_t *) { return ++n > 0; }), dbengine::kIndexOutOfDate);
    EXPECT_NE(dbengine::lastError().message.find("damaged"), std::string::npos) << dbengine::lastError().message;
    int stepped = 0;
    c->setToBegin();
    while (c->next(rec.data()) == dbengine::kOk)
        ++stepped;
    EXPECT_EQ(dbengine::lastError().code, dbengine::kIndexOutOfDate);
    EXPECT_EQ(n, stepped);
    EXPECT_EQ(n, 18002); // N100000 ... N135998, and the two written
}

// A key range narrows a number-keyed table or a query answer to the rows from its low to its
// high key, both included.
TEST_F(EngineTest, KeyRangesNarrowTheRowsOfANumberKey) {
    const std::string readings = (dir / "reading.db").string();
    ASSERT_EQ(dbengine::createTable(readings, {{{"Value", 'N', 0}, {"Note", 'A', 8}}, 1, "Value"}), dbengine::kOk);
    std::unique_ptr<dbengine::Cursor> c;
    ASSERT_EQ(db->openTable(readings, dbengine::OpenMode::readWrite, c), dbengine::kOk);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    for (double v : {-3.0, 0.5, 1.0, 7.0, 20.0, 21.0}) {
        c->initRecord(rec.data());
        c->putNumber(rec.data(), 1, v);
        c->putText(rec.data(), 2, v > 5 ? "high" : "low");
        ASSERT_EQ(c->insert(rec.data()), dbengine::kOk);
    }
    auto values = [&](dbengine::Cursor &cursor) {
        std::string seen;
        cursor.setToBegin();
        while (cursor.next(rec.data()) == dbengine::kOk)
            seen += text(cursor, rec.data(), 1) + " ";
        return seen;
    };
    ASSERT_EQ(c->setKeyRange(0.5, 20), dbengine::kOk);
    EXPECT_EQ(values(*c), "0.5 1 7 20 ");
    long count = 0;
    ASSERT_EQ(c->recordCount(count), dbengine::kOk);
    EXPECT_EQ(count, 4);
    std::unique_ptr<dbengine::Statement> query;
    std::unique_ptr<dbengine::Cursor> answer;
    ASSERT_EQ(db->allocateStatement(query), dbengine::kOk);
    ASSERT_EQ(query->prepare(readings + R"( | Value | Note | )" "\r\n" R"( | Check | Check <> "low" | )" "\r\n"),
              dbengine::kOk)
        << dbengine::lastError().message;
    ASSERT_EQ(query->execute(answer), dbengine::kOk);
    EXPECT_EQ(values(*answer), "7 20 21 ");
    ASSERT_EQ(answer->setKeyRange(-10, 20.5), dbengine::kOk);
    EXPECT_EQ(values(*answer), "7 20 ");
    auto doors = open();
    EXPECT_EQ(doors->setKeyRange(1, 2), dbengine::kFailure); // a text key
}

TEST_F(EngineTest, FieldTextsOfEveryRowInKeyOrder) {
    auto c = open();
    insert(*c, "Gate", "B", 12.75, -3);
    insert(*c, "Dock", "A", 3, 7);
    insert(*c, "Caf\xC3\xA9", "", 0, 0);
    auto texts = [&](int field, std::size_t size) {
        std::string all;
        EXPECT_EQ(c->readFieldTexts(field, size, [&](const char *t) { all += std::string(t) + " "; }), kOk) << field;
        return all;
    };
    EXPECT_EQ(texts(1, 64), "Caf\xC3\xA9 Dock Gate ");
    EXPECT_EQ(texts(2, 64), " A B ");
    EXPECT_EQ(texts(3, 64), "0 3 12.75 ");
    EXPECT_EQ(texts(4, 64), "0 7 -3 ");
    EXPECT_EQ(texts(1, 5), "Caf Dock Gate ");
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    EXPECT_EQ(c->next(rec.data()), dbengine::kAtEnd) << "the cursor ends after the last row";

    int calls = 0;
    const auto count = [&](const char *) { ++calls; };
    EXPECT_EQ(c->readFieldTexts(0, 64, count), dbengine::kFailure);
    EXPECT_EQ(c->readFieldTexts(5, 64, count), dbengine::kFailure);
    EXPECT_NE(dbengine::lastError().message.find("out of range 1..4"), std::string::npos);
    EXPECT_EQ(c->readFieldTexts(1, 0, count), dbengine::kFailure);
    EXPECT_EQ(calls, 0);

    auto empty = open();
    ASSERT_EQ(empty->seekKey(0, row(*empty, "Dock", "A").data(), rec.data()), kOk);
    ASSERT_EQ(empty->deleteCurrent(), kOk);
    for (const char *name : {"Caf\xC3\xA9", "Gate"}) {
        ASSERT_EQ(empty->seekKey(1, row(*empty, name, "").data(), rec.data()), kOk) << name;
        ASSERT_EQ(empty->deleteCurrent(), kOk) << name;
    }
    EXPECT_EQ(texts(1, 64), "") << "an empty table gives nothing";
}

TEST_F(EngineTest, ReadOnlyOpensRefuseWrites) {
    auto ro = open(dbengine::OpenMode::readOnly);
    auto rec = row(*ro, "X", "A");
    EXPECT_EQ(ro->insert(rec.data()), dbengine::kFailure);
    EXPECT_NE(dbengine::lastError().message.find("read-only"), std::string::npos);

    std::unique_ptr<dbengine::Database> roDb;
    dbengine::Database::open(dbengine::OpenMode::readOnly, roDb);
    std::unique_ptr<dbengine::Cursor> c;
    EXPECT_EQ(roDb->openTable(path, dbengine::OpenMode::readWrite, c), dbengine::kFailure);
}

TEST_F(EngineTest, AReplacedFileIsSeenAfreshNotThroughAnIdleHandle) {
    {
        auto c = open();
        insert(*c, "Old", "A");
    } // the handle goes back to the pool
    const std::string other = (dir / "other.db").string();
    ASSERT_EQ(dbengine::createTable(other, doorTable()), kOk);
    {
        std::unique_ptr<dbengine::Cursor> c;
        ASSERT_EQ(db->openTable(other, dbengine::OpenMode::readWrite, c), kOk);
        insert(*c, "New", "A");
    }
    // A table file some program has open moves with what its -wal holds, not by a bare rename.
    ASSERT_TRUE(dbengine::renameOverFile(other, path));
    auto c = open();
    EXPECT_EQ(walk(*c), "New/A ");
}

TEST_F(EngineTest, PersistentLocksMarkTheTableInUse) {
    EXPECT_FALSE(dbengine::tableInUse(path));
    ASSERT_EQ(db->acquirePersistentLock(path), kOk);
    EXPECT_TRUE(dbengine::tableInUse(path));
    // Rows stay usable by everyone while the lock is held.
    auto c = open();
    insert(*c, "Busy", "A");
    ASSERT_EQ(db->releasePersistentLock(path), kOk);
    EXPECT_FALSE(dbengine::tableInUse(path));
    EXPECT_EQ(db->releasePersistentLock(path), dbengine::kNotLocked);
    // A session that goes releases what it held.
    ASSERT_EQ(db->acquirePersistentLock(path), kOk);
    db.reset();
    EXPECT_FALSE(dbengine::tableInUse(path));
}

// When the system gives no more threads, a long bulk read still reads every row (on the caller's
// thread) instead of leaving the walk waiting for a reader that never started. The walk runs in
// a child process whose user may have one thread only; the parent waits for it a bounded time.
TEST_F(EngineTest, ALongBulkReadWithoutThreadsToBeHadStillReadsEveryRow) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the walk as a user held to one thread";
    {
        auto c = open();
        ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
        for (int i = 0; i < 6000; ++i)
            insert(*c, "N" + std::to_string(10000 + i), "A");
        ASSERT_EQ(c->commit(), dbengine::kOk);
    }
    dbengine::shutdown(); // the child opens its own connections
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(path, std::filesystem::perms::all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit one{1, 1};
        if (setgid(65534) != 0 || setuid(65534) != 0 || setrlimit(RLIMIT_NPROC, &one) != 0)
            _exit(3);
        std::unique_ptr<dbengine::Database> mine;
        std::unique_ptr<dbengine::Cursor> c;
        if (dbengine::Database::open(dbengine::OpenMode::readOnly, mine) != kOk ||
            mine->openTable(path, dbengine::OpenMode::readOnly, c) != kOk)
            _exit(4);
        int rows = 0;
        c->setToBegin();
        const dbengine::Result r = c->readRows([&](const std::uint8_t *) { return ++rows, true; });
        _exit(r == dbengine::kAtEnd && rows == 6000 ? 0 : 5);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 300 && !ended; ++waited) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            usleep(100 * 1000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the walk was left waiting";
    ASSERT_TRUE(WIFEXITED(status)) << "the walk ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no user of one thread, 4: no open, 5: fewer rows or a failure";
    ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readWrite, db), kOk);
}

namespace orvessa::test {
namespace {

// Many rows to a statement: a hundred at a time, only within a transaction; a key that exists
// refuses its statement whole, and the transaction undoes the statements before it.
TEST_F(EngineTest, RowsInsertedManyToAStatement) {
    auto c = open();
    std::vector<std::vector<std::uint8_t>> rows;
    for (int i = 0; i < 250; ++i)
        rows.push_back(row(*c, "R" + std::to_string(1000 + i), "Z"));
    std::vector<const std::uint8_t *> records;
    for (const auto &r : rows)
        records.push_back(r.data());
    EXPECT_NE(c->insertRows(records), dbengine::kOk) << "outside a transaction";
    EXPECT_EQ(walk(*c), "");

    ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
    ASSERT_EQ(c->insertRows(records), dbengine::kOk) << dbengine::lastError().message;
    ASSERT_EQ(c->commit(), dbengine::kOk);
    long count = 0;
    ASSERT_EQ(c->recordCount(count), dbengine::kOk);
    EXPECT_EQ(count, 250);
    EXPECT_EQ(walk(*c).substr(0, 14), "R1000/Z R1001/");

    // The 150th names a row that is there: its statement (the second) is refused.
    std::vector<std::vector<std::uint8_t>> more;
    for (int i = 0; i < 200; ++i)
        more.push_back(row(*c, i == 149 ? "R1000" : "S" + std::to_string(1000 + i), "Z"));
    records.clear();
    for (const auto &r : more)
        records.push_back(r.data());
    ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
    EXPECT_EQ(c->insertRows(records), dbengine::kDuplicateKey);
    ASSERT_EQ(c->recordCount(count), dbengine::kOk);
    EXPECT_EQ(count, 350) << "the first statement's hundred rows, within the transaction";
    ASSERT_EQ(c->rollback(), dbengine::kOk);
    ASSERT_EQ(c->recordCount(count), dbengine::kOk);
    EXPECT_EQ(count, 250);

    // Over their keys, the same rows go in whole: the row of "R1000/Z" is replaced.
    more[149] = row(*c, "R1000", "Z", 42);
    records[149] = more[149].data();
    ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
    ASSERT_EQ(c->insertRows(records, true), dbengine::kOk) << dbengine::lastError().message;
    ASSERT_EQ(c->commit(), dbengine::kOk);
    ASSERT_EQ(c->recordCount(count), dbengine::kOk);
    EXPECT_EQ(count, 449);
    std::vector<std::uint8_t> first(c->properties().recordSize);
    ASSERT_EQ(c->setToBegin(), dbengine::kOk);
    ASSERT_EQ(c->next(first.data()), dbengine::kOk);
    double replaced = 0;
    ASSERT_EQ(c->getNumber(first.data(), 3, replaced), dbengine::kOk);
    EXPECT_EQ(replaced, 42);
}

} // namespace
} // namespace orvessa::test
