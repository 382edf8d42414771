// Damaged table files: a walk that meets a row out of key order or a cell without a value
// (or of the wrong kind) says the table is damaged, instead of giving fewer rows or blank
// cells; the table utility's verify finds the same.
#include "engine_fixture.h"

#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <random>
#include <sqlite3.h>

using namespace orvessa;
using namespace orvessa::test;

namespace {

constexpr int kRows = 6001;

std::string keyOf(int n) { return "K" + std::to_string(100000 + n); }

// How one walk from the start ended.
struct Walk {
    int rows = 0;
    dbengine::Result result = dbengine::kOk; // kAtEnd for a walk to the end
    bool inOrder = true;
};

Walk walkAll(const std::string &path) {
    Walk walk;
    std::unique_ptr<dbengine::Database> db;
    std::unique_ptr<dbengine::Cursor> cursor;
    if ((walk.result = dbengine::Database::open(dbengine::OpenMode::readOnly, db)) != dbengine::kOk ||
        (walk.result = db->openTable(path, dbengine::OpenMode::readOnly, cursor)) != dbengine::kOk)
        return walk;
    std::vector<std::uint8_t> rec(cursor->properties().recordSize);
    std::pair<std::string, std::string> previous;
    char name[32], zone[8];
    while ((walk.result = cursor->next(rec.data())) == dbengine::kOk) {
        cursor->getText(rec.data(), 1, name, sizeof name);
        cursor->getText(rec.data(), 2, zone, sizeof zone);
        walk.inOrder = walk.inOrder && std::make_pair(std::string(name), std::string(zone)) > previous;
        previous = {name, zone};
        ++walk.rows;
    }
    return walk;
}

void flipBit(const std::filesystem::path &file, std::size_t offset, int bit) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    char byte = 0;
    f.read(&byte, 1);
    byte = static_cast<char>(byte ^ (1 << bit));
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(&byte, 1);
}

class DamageTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        auto c = open();
        ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
        for (int n = 0; n < kRows; ++n)
            insert(*c, keyOf(n), n % 2 ? "B" : "A", n, n % 300);
        ASSERT_EQ(c->commit(), dbengine::kOk);
        c.reset();
        dbengine::shutdown();
    }

    const std::string &tablePath() const { return path; }
    // A raw statement on the file, as a damaged or hand-edited file could hold it.
    void rawExec(const std::string &sql) {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
};

} // namespace

// Whatever one flipped bit does, a walk gives every row in key order or says the table is
// damaged. A damaged page header can hide rows from SQLite itself (a smaller cell count, a
// table root moved); no walk can see those, so the verify must.
TEST_F(DamageTest, FlippedBitsNeverGiveFewerRowsQuietly) {
    const auto size = std::filesystem::file_size(path);
    std::mt19937 random(20261217);
    int damaged = 0, whole = 0;
    for (int round = 0; round < 600; ++round) {
        const auto copy = dir / ("copy" + std::to_string(round) + ".db");
        std::filesystem::copy_file(path, copy);
        const std::size_t offset = 100 + random() % (size - 100); // past the file header
        const int bit = static_cast<int>(random() % 8);
        flipBit(copy, offset, bit);
        const Walk walk = walkAll(copy.string());
        const std::string where = "byte " + std::to_string(offset) + " bit " + std::to_string(bit);
        if (walk.result == dbengine::kAtEnd) {
            EXPECT_TRUE(walk.inOrder) << where;
            if (walk.rows != kRows) {
                EXPECT_EQ(dbengine::verifyTable(copy.string()), dbengine::kIndexOutOfDate)
                    << where << ": " << walk.rows << " rows, and verify found nothing";
            }
            ++whole;
        } else {
            ++damaged;
        }
        dbengine::shutdown();
        std::filesystem::remove(copy);
    }
    std::printf("read whole %d, reported damaged %d\n", whole, damaged);
}

namespace {

// One kind of damage made on purpose, and whether a lookup of the row it hit can see it.
struct Damage {
    const char *name;
    std::function<void(DamageTest &)> make;
    int row;
    int field; // the field it hit
    bool seekSeesIt;
};

void patchBytes(const std::string &path, const std::string &from, const std::string &to) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " is in the file twice";
    f.seekp(static_cast<std::streamoff>(at));
    f.write(to.data(), static_cast<std::streamsize>(to.size()));
}

} // namespace

TEST_F(DamageTest, EveryReaderSaysDamagedInsteadOfSkippingOrBlanking) {
    // Without the schema's NOT NULL a cell can lose its value, as a damaged record header does.
    const auto dropNotNull = "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, 'NOT NULL', '') "
                             "WHERE name = 'rows'; PRAGMA writable_schema = OFF;";
    const Damage damages[] = {
        {"a number cell without a value",
         [&](DamageTest &t) {
             t.rawExec(dropNotNull);
             t.rawExec("UPDATE rows SET c3 = NULL WHERE c1 = 'K103000'");
         },
         3000, 3, true},
        {"a short cell without a value",
         [&](DamageTest &t) {
             t.rawExec(dropNotNull);
             t.rawExec("UPDATE rows SET c4 = NULL WHERE c1 = 'K102000'");
         },
         2000, 4, true},
        {"text in a short field", [](DamageTest &t) { t.rawExec("UPDATE rows SET c4 = 'x' WHERE c1 = 'K104000'"); },
         4000, 4, true},
        // A key byte changed in place: the row sorts before its neighbours but sits between them.
        {"a row out of key order", [](DamageTest &t) { patchBytes(t.tablePath(), "K105000", std::string("K1\x10") + "5000"); },
         5000, 1, false},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.name);
        TearDown();
        std::filesystem::remove(path);
        SetUp();
        damage.make(*this);
        dbengine::shutdown();

        const Walk forward = walkAll(path);
        EXPECT_EQ(forward.result, dbengine::kIndexOutOfDate) << forward.rows << " rows";
        EXPECT_LE(forward.rows, damage.row);
        EXPECT_NE(dbengine::lastError().message.find("damaged"), std::string::npos) << dbengine::lastError().message;

        auto c = open(dbengine::OpenMode::readOnly);
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        c->setToEnd();
        dbengine::Result backward;
        while ((backward = c->previous(rec.data())) == dbengine::kOk) {
        }
        EXPECT_EQ(backward, dbengine::kIndexOutOfDate) << "walking backward";

        int bulk = 0;
        c->setToBegin();
        EXPECT_EQ(c->readRows([&](const std::uint8_t *) { return ++bulk > 0; }), dbengine::kIndexOutOfDate);
        EXPECT_LE(bulk, damage.row) << "a bulk read";

        int names = 0;
        EXPECT_EQ(c->readFieldTexts(damage.field, 16, [&](const char *) { ++names; }), dbengine::kIndexOutOfDate);
        EXPECT_LE(names, damage.row) << "a field list";
        if (damage.seekSeesIt) {
            auto key = row(*c, keyOf(damage.row), damage.row % 2 ? "B" : "A");
            const auto found = c->seekKey(1, key.data(), rec.data());
            EXPECT_EQ(found, dbengine::kIndexOutOfDate) << "a lookup of the damaged row";
        }
        c.reset();
        EXPECT_EQ(dbengine::verifyTable(path), dbengine::kIndexOutOfDate);
    }
}
