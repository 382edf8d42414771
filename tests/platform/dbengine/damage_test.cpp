// Damaged table files: a walk that meets a row out of key order or a cell without a value
// (or of the wrong kind) says the table is damaged, instead of giving fewer rows or blank
// cells; the table utility's verify finds the same.
#include "engine_fixture.h"

#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <random>
#include <set>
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

namespace {

// The keys SQLite gives for a plain scan of the rows table (the tree's pages in turn, no seek);
// scanned false when the scan itself failed.
std::set<std::string> scannedKeys(const std::string &path, bool &scanned) {
    std::set<std::string> keys;
    scanned = false;
    sqlite3 *raw = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(raw, "SELECT c1, c2 FROM rows", -1, &stmt, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            const auto *zone = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
            keys.insert(std::string(name ? name : "") + "/" + (zone ? zone : ""));
        }
        scanned = rc == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return keys;
}

// One way through a whole table: the keys it gave, and its result (kAtEnd once it came through).
struct WalkKind {
    const char *name;
    dbengine::OpenMode mode;
    std::function<dbengine::Result(dbengine::Cursor &, const std::function<void(const std::uint8_t *)> &)> walk;
};

const WalkKind walkKinds[] = {
    {"row by row", dbengine::OpenMode::readOnly,
     [](dbengine::Cursor &c, const auto &take) {
         std::vector<std::uint8_t> rec(c.properties().recordSize);
         dbengine::Result r;
         while ((r = c.next(rec.data())) == dbengine::kOk)
             take(rec.data());
         return r;
     }},
    {"backward", dbengine::OpenMode::readOnly,
     [](dbengine::Cursor &c, const auto &take) {
         std::vector<std::uint8_t> rec(c.properties().recordSize);
         c.setToEnd();
         dbengine::Result r;
         while ((r = c.previous(rec.data())) == dbengine::kOk)
             take(rec.data());
         return r == dbengine::kAtBeginning ? dbengine::kAtEnd : r;
     }},
    {"a bulk read on lanes", dbengine::OpenMode::readOnly,
     [](dbengine::Cursor &c, const auto &take) {
         return c.readRows([&](const std::uint8_t *rec) {
             take(rec);
             return true;
         });
     }},
    // In a transaction the blocks are read one after another on the cursor's own connection.
    {"a bulk read in a transaction", dbengine::OpenMode::readWrite,
     [](dbengine::Cursor &c, const auto &take) {
         if (const auto began = c.beginTransaction(); began != dbengine::kOk)
             return began;
         const auto r = c.readRows([&](const std::uint8_t *rec) {
             take(rec);
             return true;
         });
         c.rollback();
         return r;
     }},
};

} // namespace

// Damage at several pages at once: a seek led astray and a damaged row in one block. Every walk
// gives every row a plain scan of the file sees, or says the table is damaged; the rows before
// a damaged row may come first, but never a success after it.
TEST_F(DamageTest, DamageAtSeveralPagesNeverGivesFewerRowsQuietly) {
    const auto size = std::filesystem::file_size(path);
    constexpr std::size_t kPage = 4096; // SQLite's page size on this table
    const std::size_t pages = size / kPage;
    std::mt19937 random(777);
    int damaged = 0, whole = 0;
    for (int round = 0; round < 200; ++round) {
        const auto copy = dir / ("copy" + std::to_string(round) + ".db");
        std::filesystem::copy_file(path, copy);
        std::set<std::size_t> hit; // three pages past the schema's
        while (hit.size() < 3)
            hit.insert(2 + random() % (pages - 2));
        std::string where = "bits flipped at";
        for (const std::size_t page : hit) {
            const std::size_t offset = page * kPage + random() % kPage;
            const int bit = static_cast<int>(random() % 8);
            flipBit(copy, offset, bit);
            where += " " + std::to_string(offset) + "." + std::to_string(bit);
        }
        bool scanned = false;
        const std::set<std::string> seen = scannedKeys(copy.string(), scanned);
        for (const WalkKind &kind : walkKinds) {
            std::unique_ptr<dbengine::Database> d;
            std::unique_ptr<dbengine::Cursor> c;
            ASSERT_EQ(dbengine::Database::open(kind.mode, d), dbengine::kOk);
            if (d->openTable(copy.string(), kind.mode, c) != dbengine::kOk) {
                ++damaged; // the damage hit the description
                break;
            }
            std::set<std::string> walked;
            char name[32], zone[8];
            const dbengine::Result r = kind.walk(*c, [&](const std::uint8_t *rec) {
                c->getText(rec, 1, name, sizeof name);
                c->getText(rec, 2, zone, sizeof zone);
                walked.insert(std::string(name) + "/" + zone);
            });
            c.reset();
            if (r != dbengine::kAtEnd) {
                EXPECT_EQ(r, dbengine::kIndexOutOfDate) << kind.name << ", " << where;
                ++damaged;
                continue;
            }
            ++whole;
            int lost = 0;
            std::string firstLost;
            for (const auto &key : seen)
                if (!walked.count(key) && lost++ == 0)
                    firstLost = key;
            EXPECT_EQ(lost, 0) << kind.name << ", " << where << ": " << walked.size() << " rows, " << lost
                               << " of the scan's missing from " << firstLost << " on, and the walk said nothing";
            // A damaged page header can hide rows from SQLite itself; the verify must see those.
            if (!scanned || static_cast<int>(walked.size()) != kRows) {
                EXPECT_EQ(dbengine::verifyTable(copy.string()), dbengine::kIndexOutOfDate) << kind.name << ", " << where;
            }
        }
        dbengine::shutdown();
        std::filesystem::remove(copy);
    }
    std::printf("walks through %d, reported damaged %d\n", whole, damaged);
}
