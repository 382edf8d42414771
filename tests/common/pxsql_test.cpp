// The table layer on the SQL server: what only that mode has (connections, handlers, tables
// on the server, outages). The cases both modes share run in pxclass_test and pxquery_test.
#include "common/pxclass_digest.h"
#include "common/strlist.h"
#include "px_fixture.h"

#include <cstdlib>

using namespace pxtest;
using orvessa::test::sharedCluster;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// One answer of the layer's main connection, as text.
std::string ask(const std::string &sql, const std::vector<orvessa::sql::Value> &params = {}) {
    auto rows = pxSqlConnections().main->query(sql, params);
    return rows && !rows->empty() && !rows->front().empty() ? rows->front()[0].value_or("NULL") : "(failed)";
}

void fillNumbered(pxDoor &door, int rows) {
    for (int i = 0; i < rows; ++i) {
        pxDoorRecord row(("R" + std::to_string(100000 + i)).c_str(), i % 2 ? "B" : "A", i);
        ASSERT_TRUE(door.Insert(row)) << i;
    }
}

// Starts the shared server again however a case ends.
struct ServerBackOnExit {
    ~ServerBackOnExit() {
        auto &pg = sharedCluster();
        if (!orvessa::sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "probe"}))
            pg.start();
    }
};

} // namespace

TEST_F(SqlTableTest, CreateMakesOneTableWithItsOwnUniqueKeyInTheSameDatabase) {
    pxDoor door;
    pxTestCard cards;
    ASSERT_TRUE(door.Create());
    ASSERT_TRUE(cards.Create());
    CaptureStdout();
    EXPECT_TRUE(door.Create()); // there already: nothing to do, nothing to say
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(ask("SELECT current_database()"), "Access");
    EXPECT_EQ(ask("SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes WHERE schemaname = 'public'"),
              "card_main,door_main");
    EXPECT_EQ(ask("SELECT indexdef FROM pg_indexes WHERE indexname = 'door_main'"),
              "CREATE UNIQUE INDEX door_main ON public.door USING btree (\"Name\", \"Zone\")");
    EXPECT_EQ(ask("SELECT string_agg(column_name || ' ' || data_type || coalesce('(' || character_maximum_length || ')', "
                  "'') || coalesce(' ' || collation_name, ''), ', ' ORDER BY ordinal_position) "
                  "FROM information_schema.columns WHERE table_name = 'door'"),
              "Name character varying(10) C, Zone character varying(4) C, Count double precision, Level integer, "
              "Flags character varying(1) C");
    EXPECT_TRUE(boxes.boxes.empty());

    // "badge" stays a table file.
    pxClass badge(kBadgeId, 1, 1);
    badge.SetField(0, kBadgeId + 1, 'A', 10);
    EXPECT_FALSE(badge.UsesSql());
    EXPECT_EQ(badge.FullPath(), "C:\\Data\\badge.db");
    EXPECT_TRUE(badge.Create());
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "badge.db"));
    EXPECT_EQ(ask("SELECT to_regclass('badge') IS NULL"), "t");
}

TEST_F(SqlTableTest, AnUnreachableServerIsReportedOnceAndEveryOperationFails) {
    pxDoor made;
    ASSERT_TRUE(made.Create());
    site.writeIni("[Commander]\nDataBaseDir=C:\\Data\n[SQL]\nServer=/nonexistent-server-folder\nDatabase=Access\n");
    CaptureStdout();
    manager = std::make_unique<pxManager>("Client");
    const std::string said = GetCapturedStdout();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "dbopen failed\n");
    EXPECT_EQ(boxes.boxes[0].caption, "Init Error");
    EXPECT_TRUE(said.starts_with("DB-LIBRARY error:\n\tUnable to connect: server \"/nonexistent-server-folder\" "
                                 "database \"Access\" is unavailable\nOperating-system error:\n\t"))
        << said;

    pxDoor door;
    pxDoorRecord row("Dock", "A");
    StringList list;
    EXPECT_FALSE(door.Create());
    EXPECT_FALSE(door.Open());
    EXPECT_FALSE(door.Insert(row));
    EXPECT_FALSE(door.Find(row));
    EXPECT_FALSE(door.FindByKeys(row, 1));
    EXPECT_FALSE(door.Update(row));
    EXPECT_FALSE(door.Delete(row));
    EXPECT_FALSE(door.Replace(row, *std::make_unique<pxDoorRecord>("Gate", "A")));
    EXPECT_FALSE(door.ChangeFieldValue(0, "Dock", "Gate"));
    EXPECT_EQ(door.RecordCount(), 0);
    EXPECT_FALSE(door.GetFieldValues(list, 0));
    EXPECT_FALSE(door.FindWhere(row, {{0, "Dock"}}));
    EXPECT_FALSE(door.SelectWhere(row));
    EXPECT_FALSE(door.SelectNext(row));
    EXPECT_TRUE(door.SelectEnd());
    EXPECT_FALSE(door.FindFirstFlagged(row));
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// Eleven iterations at once: ten query slots and a further one, each on its own connection,
// none shared; the rows of each come whole and in order while they are read in turns.
TEST_F(SqlTableTest, ElevenIterationsAtOnceEachHoldTheirOwnConnection) {
    pxDoor filler;
    ASSERT_TRUE(filler.Create());
    fillNumbered(filler, 40);
    std::vector<std::unique_ptr<pxDoor>> tables;
    std::vector<std::unique_ptr<pxDoorRecord>> rows;
    for (int i = 0; i < 11; ++i) {
        tables.push_back(std::make_unique<pxDoor>());
        rows.push_back(std::make_unique<pxDoorRecord>());
        ASSERT_TRUE(tables[i]->SelectWhere(*rows[i], {{1, i % 2 ? "B" : "A"}})) << i;
    }
    auto &links = pxSqlConnections();
    ASSERT_EQ(links.query.size(), 11u);
    for (int slot = 0; slot < 11; ++slot) {
        EXPECT_TRUE(links.busy[slot]) << slot;
        EXPECT_TRUE(links.query[slot]->busy()) << slot;
    }
    EXPECT_EQ(ask("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'FindFirst'"), "10");
    EXPECT_EQ(ask("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Report Manager'"), "2");
    for (int step = 1; step < 20; ++step)
        for (int i = 0; i < 11; ++i) {
            ASSERT_TRUE(tables[i]->SelectNext(*rows[i])) << i << " step " << step;
            const int n = 2 * step + i % 2;
            ASSERT_EQ(rows[i]->Key(), "R" + std::to_string(100000 + n) + (i % 2 ? "/B" : "/A")) << i;
        }
    for (int i = 0; i < 11; ++i) {
        EXPECT_FALSE(tables[i]->SelectNext(*rows[i])) << i;
        EXPECT_TRUE(tables[i]->SelectEnd());
    }
    for (int slot = 0; slot < 11; ++slot)
        EXPECT_FALSE(links.busy[slot]) << slot;
    EXPECT_EQ(AcquireQueryConnection(), 0);
}

// Ended early, an iteration leaves nothing on its connection: the next one there starts clean,
// and operations by key meanwhile do not disturb an iteration.
TEST_F(SqlTableTest, SelectEndLeavesNoUnreadRowsBehind) {
    pxDoor door, other;
    ASSERT_TRUE(door.Create());
    fillNumbered(door, 3000);
    pxDoorRecord row;
    ASSERT_TRUE(door.SelectWhere(row));
    ASSERT_TRUE(door.SelectNext(row));
    pxDoorRecord byKey("R101500", "A");
    ASSERT_TRUE(other.Find(byKey));
    byKey.Level = 7;
    ASSERT_TRUE(other.Update(byKey));
    ASSERT_TRUE(door.SelectNext(row));
    EXPECT_EQ(row.Key(), "R100002/A");
    EXPECT_TRUE(door.SelectEnd());

    auto &slot = *pxSqlConnections().query[0];
    EXPECT_FALSE(slot.busy());
    auto open = slot.query("SELECT count(*) FROM pg_cursors WHERE name <> ''");
    ASSERT_TRUE(open);
    EXPECT_EQ((*open)[0][0], "0");
    EXPECT_EQ(ask("SELECT state FROM pg_stat_activity WHERE application_name = 'Report Manager' AND pid <> "
                  "pg_backend_pid()"),
              "idle");
    ASSERT_TRUE(door.SelectWhere(row, {{3, "7"}}));
    EXPECT_EQ(row.Key(), "R101500/A");
    EXPECT_FALSE(door.SelectNext(row));

    // A table object holds one iteration: a new one, or the object's end, gives the slot back.
    ASSERT_TRUE(door.SelectWhere(row));
    ASSERT_TRUE(door.SelectWhere(row, {{1, "B"}}));
    EXPECT_EQ(row.Key(), "R100001/B");
    EXPECT_TRUE(pxSqlConnections().busy[0]);
    EXPECT_FALSE(pxSqlConnections().busy[1]);
    {
        pxDoor shortLived;
        ASSERT_TRUE(shortLived.SelectWhere(row));
        EXPECT_TRUE(pxSqlConnections().busy[1]);
    }
    EXPECT_FALSE(pxSqlConnections().busy[1]);
    door.SelectEnd();
}

// The server stops in the middle of an iteration: the iteration ends with a message, the
// program goes on, operations fail while the server is away and work again once it is back.
TEST_F(SqlTableTest, AServerStoppedMidIterationFailsTheIterationAndIsUsedAgainWhenBack) {
    ServerBackOnExit restart;
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fillNumbered(door, 3000);
    pxDoorRecord row;
    ASSERT_TRUE(door.SelectWhere(row));
    ASSERT_TRUE(door.SelectNext(row));
    ASSERT_TRUE(sharedCluster().stop());
    CaptureStdout();
    int read = 2;
    while (door.SelectNext(row))
        ++read;
    const std::string said = GetCapturedStdout();
    EXPECT_LT(read, 3000);
    EXPECT_NE(said.find("DB-LIBRARY error:\n\titeration: the link to the server broke"), std::string::npos) << said;
    EXPECT_FALSE(pxSqlConnections().busy[0]);
    door.SelectEnd();

    CaptureStdout();
    pxDoorRecord dock("Dock", "A");
    EXPECT_FALSE(door.Insert(dock));
    EXPECT_FALSE(door.Find(dock));
    EXPECT_FALSE(door.SelectWhere(row));
    EXPECT_EQ(door.RecordCount(), 0);
    EXPECT_NE(GetCapturedStdout().find("DB-LIBRARY error:\n\tUnable to connect"), std::string::npos);

    ASSERT_TRUE(sharedCluster().start());
    EXPECT_TRUE(door.Insert(dock));
    EXPECT_TRUE(door.Find(dock));
    EXPECT_EQ(door.RecordCount(), 3001);
    int all = 0;
    for (bool found = door.SelectWhere(row); found; found = door.SelectNext(row))
        ++all;
    door.SelectEnd();
    EXPECT_EQ(all, 3001);
    EXPECT_TRUE(boxes.boxes.empty());
}

// A walk's end and a walk the server refuses both answer false; the result tells them apart, as
// it does on a table file: the end kAtEnd, the refusal a failure.
TEST_F(SqlTableTest, AWalkTheServerRefusesIsAFailureNotTheEndOfTheRows) {
    pxDoor door;
    ASSERT_TRUE(door.Create());
    fillNumbered(door, 3);
    pxDoorRecord row;
    int read = 0;
    for (bool found = door.SelectWhere(row); found; found = door.SelectNext(row))
        ++read;
    EXPECT_EQ(read, 3);
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kAtEnd);
    EXPECT_TRUE(door.ReadRowsWhere(row, {}, [] { return true; }));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kAtEnd);

    ASSERT_GE(pxSqlConnections().main->execute("ALTER TABLE door RENAME COLUMN \"Count\" TO \"Gone\""), 0);
    CaptureStdout();
    EXPECT_FALSE(door.SelectWhere(row));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kFailure);
    EXPECT_FALSE(door.ReadRowsWhere(row, {}, [] { return true; }));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kFailure);
    pxDoorRecord dock("R100000", "A");
    EXPECT_FALSE(door.Find(dock));
    EXPECT_EQ(door.LastResult(), orvessa::dbengine::kFailure);
    GetCapturedStdout();
}

// A column holds its width in characters, a row buffer its width in bytes: a text written by
// another client may not fit. It is cut before a character, never inside one, so the row can
// be written back.
TEST_F(SqlTableTest, ATextWiderThanItsBufferIsCutBeforeACharacter) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const std::string e = "\xc3\xa9"; // é
    std::string holder = "a";
    for (int i = 0; i < 39; ++i)
        holder += e;
    ASSERT_EQ(pxSqlConnections().main->execute("INSERT INTO card VALUES ('M1', $1, 0)", {holder}), 1);
    pxTestCardRecord row("M1");
    ASSERT_TRUE(cards.Find(row));
    EXPECT_EQ(std::string(row.Holder), holder.substr(0, 39));
    row.Mask = 2;
    EXPECT_TRUE(cards.Update(row));
    pxTestCardRecord pointed;
    ASSERT_TRUE(cards.SelectWhere(pointed, {{2, "2"}}));
    EXPECT_EQ(std::string(pointed.Holder), holder.substr(0, 39));
    cards.SelectEnd();
}

TEST_F(SqlTableTest, HandlersWriteTheTextsOfTheOriginalClientLibrary) {
    CaptureStdout();
    EXPECT_EQ(DbLibErrorHandler(nullptr, 9, 1, -1, "Unable to connect", ""), 0);
    EXPECT_EQ(DbLibErrorHandler(pxSqlConnections().main.get(), 9, 2, 0, "Read failed", "broken pipe"), 2);
    EXPECT_EQ(DbLibMessageHandler(nullptr, 5701, 2, 10, "Changed database context"), 0);
    EXPECT_EQ(GetCapturedStdout(), "DB-LIBRARY error:\n\tUnable to connect\n"
                                   "DB-LIBRARY error:\n\tRead failed\nOperating-system error:\n\tbroken pipe\n"
                                   "SQL Server message 5701, state 2, severity 10:\n\tChanged database context\n");

    pxDoor door;
    ASSERT_TRUE(door.Create());
    pxDoorRecord row("Dock", "A");
    ASSERT_TRUE(door.Insert(row));
    CaptureStdout();
    EXPECT_FALSE(door.Insert(row));
    // SQLSTATE 23505 (unique violation) packed six bits a character.
    const long number = 2 + (3L << 6) + (5L << 12) + (0L << 18) + (5L << 24);
    EXPECT_EQ(GetCapturedStdout(), "SQL Server message " + std::to_string(number) +
                                       ", state 0, severity 16:\n\tduplicate key value violates unique constraint "
                                       "\"door_main\"\nDB-LIBRARY error:\n\tGeneral SQL server error: Check messages "
                                       "from the SQL server\n");
}

// The login comes from [SQL]; a password from "AdminPassword" or from libpq's password file,
// and none built in. No password is ever written out.
TEST(SqlLoginTest, PasswordFromTheIniFileOrThePasswordFileAndNeverShown) {
    const std::string secret = "Zq7-secret-Xw9";
    orvessa::test::PgCluster pg(orvessa::test::PgCluster::Options{"operator1", secret});
    if (!pg.running())
        GTEST_SKIP() << "no PostgreSQL server here: " << pg.failure();
    orvessa::res::registerStrings(kStrings);
    orvessa::test::TempSite site;
    BoxRecorder boxes;
    const auto passFile = site.root() / "pgpass";
    setenv("PGPASSFILE", passFile.c_str(), 1);
    const std::string sql = "[SQL]\nServer=" + pg.socketDir() + "\nDatabase=postgres\nAdminName=operator1\n";
    auto connects = [&](const std::string &extra) {
        site.writeIni("[Commander]\nDataBaseDir=C:\\Data\n" + sql + extra);
        boxes.boxes.clear();
        UsingSql = true;
        pxManager manager("Client");
        UsingSql = false;
        return boxes.boxes.empty() && pxSqlConnections().main;
    };
    CaptureStdout();
    CaptureStderr();
    EXPECT_FALSE(connects("")) << "no password built in";
    EXPECT_FALSE(connects("AdminPassword=not-" + secret + "\n"));
    EXPECT_TRUE(connects("AdminPassword=" + secret + "\n"));
    orvessa::test::writeFile(passFile, "*:*:*:operator1:" + secret + "\n");
    std::filesystem::permissions(passFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(connects("")) << "password from libpq's password file";
    const std::string out = GetCapturedStdout() + GetCapturedStderr();
    unsetenv("PGPASSFILE");
    pxSqlConnections() = pxConnections{};
    EXPECT_NE(out.find("password authentication failed"), std::string::npos) << out;
    EXPECT_EQ(out.find(secret), std::string::npos) << out;
}

// A pattern is matched against the text as the row holds it, cut before the character that
// does not fit the row's buffer, not against the longer text of the column.
TEST_F(SqlTableTest, APatternMatchesATextAsTheRowHoldsIt) {
    pxTestCard cards;
    ASSERT_TRUE(cards.Create());
    const std::string e = "\xc3\xa9"; // é
    std::string holder = "a", held = "a";
    for (int i = 0; i < 39; ++i)
        holder += e;
    for (int i = 0; i < 19; ++i)
        held += e;
    ASSERT_EQ(pxSqlConnections().main->execute("INSERT INTO card VALUES ('M1', $1, 0)", {holder}), 1);
    ASSERT_EQ(pxSqlConnections().main->execute("INSERT INTO card VALUES ('M2', 'ab', 0)"), 1);
    const struct {
        std::string pattern;
        const char *numbers;
    } cases[] = {{held, "M1 "}, {holder, ""}, {"a*" + e, "M1 "}, {"a?" + e + "*", "M1 "}, {"a*", "M1 M2 "}};
    for (const auto &c : cases) {
        std::string found;
        pxTestCardRecord row;
        EXPECT_TRUE(cards.ReadRowsWhere(row, {pxCondition::Matching(1, c.pattern)}, [&] {
            found += std::string(row.Number) + " ";
            return true;
        }));
        EXPECT_EQ(found, c.numbers) << c.pattern.size() << " bytes: " << c.pattern;
    }
}

// A digest of the rows some keys name, in two tables (door rows by name, and the cards whose
// number is one of those rows' zones), as a list or a range: it moves with those rows and only
// with them, and within a snapshot another connection's change is not seen until the snapshot goes.
TEST_F(SqlTableTest, ARowsDigestMovesWithTheRowsItNamesAndASnapshotHoldsThemStill) {
    pxDoor door;
    pxTestCard cards;
    ASSERT_TRUE(door.Create());
    ASSERT_TRUE(cards.Create());
    for (const auto &[name, zone] : {std::pair{"R1", "A"}, {"R1", "B"}, {"R2", "C"}}) {
        pxDoorRecord row(name, zone);
        ASSERT_TRUE(door.Insert(row));
    }
    for (const char *number : {"A", "B", "C"}) {
        pxTestCardRecord card(number, "Holder", 1);
        ASSERT_TRUE(cards.Insert(card));
    }
    long inRange = 0;
    ASSERT_TRUE(pxSqlRowsInRange(door, 0, "R1", "R2", 10, inRange));
    EXPECT_EQ(inRange, 3);
    ASSERT_TRUE(pxSqlRowsInRange(door, 0, "R1", "R2", 2, inRange));
    EXPECT_EQ(inRange, 2) << "counted no further than asked";

    const std::vector<pxDigestPart> parts{{&door, 0}, {&cards, 0, 0, 1}};
    // The same rows named as a list and as the range of one key.
    auto digests = [&] {
        std::string list, range;
        EXPECT_TRUE(pxSqlRowsDigest(parts, {"R1"}, list));
        EXPECT_TRUE(pxSqlRowsDigest(parts, {"R1"}, range, true));
        return list + "/" + range;
    };
    auto set = [](const std::string &sql) { ASSERT_GE(pxSqlConnections().main->execute(sql), 0) << sql; };
    struct Step {
        const char *what;
        std::string sql;
        bool moves;
    };
    const std::vector<Step> steps = {
        {"a named row changed", R"(UPDATE door SET "Count" = 2 WHERE "Name" = 'R1' AND "Zone" = 'A')", true},
        {"a row not named changed", R"(UPDATE door SET "Count" = 2 WHERE "Name" = 'R2')", false},
        {"a card of a named row's zone changed", R"(UPDATE card SET "Mask" = 5 WHERE "Number" = 'B')", true},
        {"a card of no named row's zone changed", R"(UPDATE card SET "Mask" = 5 WHERE "Number" = 'C')", false},
        {"a named row come", R"(INSERT INTO door VALUES ('R1', 'D', 0, 0, ''))", true},
        {"a named row gone", R"(DELETE FROM door WHERE "Name" = 'R1' AND "Zone" = 'D')", true},
        {"a card of a named row's zone gone", R"(DELETE FROM card WHERE "Number" = 'A')", true},
    };
    std::string last = digests();
    ASSERT_GT(last.size(), 2u);
    for (const Step &step : steps) {
        set(step.sql);
        const std::string now = digests();
        EXPECT_EQ(now.substr(0, now.find('/')) != last.substr(0, last.find('/')), step.moves) << step.what;
        EXPECT_EQ(now.substr(now.find('/')) != last.substr(last.find('/')), step.moves) << step.what << ", by range";
        last = now;
    }
    // A range holds the rows between its keys too: a change there moves it, not the list.
    std::string list, range;
    ASSERT_TRUE(pxSqlRowsDigest(parts, {"R1", "R3"}, list));
    ASSERT_TRUE(pxSqlRowsDigest(parts, {"R1", "R3"}, range, true));
    set(R"(UPDATE door SET "Count" = 3 WHERE "Name" = 'R2')");
    std::string listNow, rangeNow;
    ASSERT_TRUE(pxSqlRowsDigest(parts, {"R1", "R3"}, listNow));
    ASSERT_TRUE(pxSqlRowsDigest(parts, {"R1", "R3"}, rangeNow, true));
    EXPECT_EQ(listNow, list);
    EXPECT_NE(rangeNow, range);
    auto digest = [&] {
        std::string text;
        EXPECT_TRUE(pxSqlRowsDigest(parts, {"R1"}, text));
        return text;
    };

    auto &pg = sharedCluster();
    auto other = orvessa::sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "other"});
    ASSERT_TRUE(other);
    std::string held;
    {
        const pxSqlSnapshot snapshot;
        ASSERT_TRUE(snapshot.Held());
        held = digest();
        ASSERT_GE(other->execute(R"(UPDATE door SET "Count" = 9 WHERE "Name" = 'R1')"), 0);
        EXPECT_EQ(digest(), held) << "the rows as the snapshot holds them";
    }
    EXPECT_NE(digest(), held);
    ASSERT_TRUE(door.BeginChanges());
    EXPECT_FALSE(pxSqlSnapshot().Held()) << "a run of changes sees its own changes";
    EXPECT_TRUE(door.EndChanges());
}
