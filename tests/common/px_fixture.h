#pragma once
// Small test tables of their own string numbers, a private site with its data folder, a
// manager, and a message-box hook that records every box and answers from a list.
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "platform/msgbox/msgbox.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

namespace pxtest {

// "door": Name A10, Zone A4 (the key), Count N, Level S, Flags A1. "badge" only names a
// table in the SQL set, to show that it stays a table file in SQL mode.
inline constexpr int kDoorId = 60000;
inline constexpr int kBadgeId = 60100;
inline const orvessa::res::StringEntry kStrings[] = {
    {60000, "door"}, {60001, "Name"}, {60002, "Zone"}, {60003, "Count"}, {60004, "Level"}, {60005, "Flags"},
    {62000, "door"}, {62001, "Name"}, {62002, "Zone"}, {62003, "Count"}, {62004, "Level"}, {62005, "Flags"},
    {60100, "badges"}, {60101, "Name"}, {62100, "badge"}, {62101, "Name"},
    {60200, "averyveryverylongtablename"}, {60201, "A display name of thirty characters"},
    {62200, "averyveryverylongtablename"}, {62201, "A display name of thirty characters"},
    {60300, "card"}, {60301, "Number"}, {60302, "Holder"}, {60303, "Mask"},
    {62300, "card"}, {62301, "Number"}, {62302, "Holder"}, {62303, "Mask"},
    {60400, "reading"}, {60401, "Value"}, {60402, "Note"},
    {62400, "reading"}, {62401, "Value"}, {62402, "Note"},
};

class pxDoor : public pxClass {
public:
    // fields < 5 declares an older layout of the same table.
    explicit pxDoor(const char *folder = nullptr, int fields = 5) : pxClass(kDoorId, fields, 2, folder) {
        const char types[] = {'A', 'A', 'N', 'S', 'A'};
        const int sizes[] = {10, 4, 8, 4, 1};
        for (int i = 0; i < fields; ++i)
            SetField(i, kDoorId + 1 + i, types[i], sizes[i]);
    }
};

class pxDoorRecord : public pxRecord {
public:
    char Name[11];
    char Zone[5];
    double Count;
    std::int32_t Level;
    char Flags[2];

    pxDoorRecord() : pxRecord(5) {
        std::memset(Name, 0, sizeof Name);
        std::memset(Zone, 0, sizeof Zone);
        Count = 0;
        Level = 0;
        std::memset(Flags, 0, sizeof Flags);
        SetField(0, Name, sizeof Name, 'A');
        SetField(1, Zone, sizeof Zone, 'A');
        SetField(2, &Count, sizeof Count, 'N');
        SetField(3, &Level, sizeof Level, 'S');
        SetField(4, Flags, sizeof Flags, 'A');
    }
    pxDoorRecord(const char *name, const char *zone, double count = 0, int level = 0, const char *flags = "")
        : pxDoorRecord() {
        std::snprintf(Name, sizeof Name, "%s", name);
        std::snprintf(Zone, sizeof Zone, "%s", zone);
        Count = count;
        Level = level;
        std::snprintf(Flags, sizeof Flags, "%s", flags);
    }
    pxDoorRecord(const pxDoorRecord &other) : pxDoorRecord() { Assign(other); }
    pxDoorRecord &operator=(const pxDoorRecord &other) {
        Assign(other);
        return *this;
    }
    std::string Key() const { return std::string(Name) + "/" + Zone; }
};

// "card": Number A30 (the key), Holder A40, Mask N: wide texts and large numbers.
inline constexpr int kCardId = 60300;
class pxTestCard : public pxClass {
public:
    pxTestCard() : pxClass(kCardId, 3, 1) {
        SetField(0, kCardId + 1, 'A', 30);
        SetField(1, kCardId + 2, 'A', 40);
        SetField(2, kCardId + 3, 'N', 8);
    }
};

class pxTestCardRecord : public pxRecord {
public:
    char Number[31] = {};
    char Holder[41] = {};
    double Mask = 0;
    pxTestCardRecord(const std::string &number = "", const std::string &holder = "", double mask = 0) : pxRecord(3) {
        SetField(0, Number, sizeof Number, 'A');
        SetField(1, Holder, sizeof Holder, 'A');
        SetField(2, &Mask, sizeof Mask, 'N');
        std::snprintf(Number, sizeof Number, "%s", number.c_str());
        std::snprintf(Holder, sizeof Holder, "%s", holder.c_str());
        Mask = mask;
    }
    pxTestCardRecord(const pxTestCardRecord &) = delete;
};

// "reading": Value N (the key), Note A10.
inline constexpr int kReadingId = 60400;
class pxReadingRecord : public pxRecord {
public:
    double Value = 0;
    char Note[11] = {};
    pxReadingRecord(double value, const char *note) : pxRecord(2) {
        SetField(0, &Value, sizeof Value, 'N');
        SetField(1, Note, sizeof Note, 'A');
        Value = value;
        std::snprintf(Note, sizeof Note, "%s", note);
    }
    pxReadingRecord(const pxReadingRecord &) = delete;
};

// Records every box; answers from the list, then with the box's default.
class BoxRecorder {
public:
    struct Box {
        std::string text, caption;
        orvessa::msgbox::Style style;
    };
    BoxRecorder() {
        previous_ = orvessa::msgbox::setHandler([this](const std::string &text, const std::string &caption,
                                                       orvessa::msgbox::Style style) {
            boxes.push_back({text, caption, style});
            if (answers.empty())
                return orvessa::msgbox::defaultAnswer(style);
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~BoxRecorder() { orvessa::msgbox::setHandler(previous_); }
    std::vector<Box> boxes;
    std::deque<orvessa::msgbox::Answer> answers;

private:
    orvessa::msgbox::Handler previous_;
};

enum class Engine { paradox, sql };

// The site and the manager are made in the constructor, so a derived fixture's table members
// already see the strings and the data folder. TestBase decides the engine: a fixture over
// ::testing::TestWithParam<Engine> runs its cases on both, other fixtures on FixedEngine.
template <class TestBase, Engine FixedEngine = Engine::paradox>
class TableLayerBase : public TestBase {
protected:
    explicit TableLayerBase(const std::string &extraIni = "") {
        if constexpr (std::is_base_of_v<::testing::WithParamInterface<Engine>, TestBase>)
            engine = this->GetParam();
        else
            engine = FixedEngine;
        orvessa::res::registerStrings(kStrings);
        UsingSql = engine == Engine::sql;
        SetClientBuild(false);
        std::string ini = "[Commander]\nDataBaseDir=C:\\Data\n" + extraIni;
        if (UsingSql) {
            if (!orvessa::test::sharedCluster().running()) {
                skipReason = "no PostgreSQL server here: " + orvessa::test::sharedCluster().failure();
                return;
            }
            orvessa::test::emptySqlDatabase();
            ini += "\n" + orvessa::test::sqlIniSection();
        }
        site.writeIni(ini);
        std::filesystem::create_directories(dataDir());
        manager = std::make_unique<pxManager>("Client");
    }
    ~TableLayerBase() override {
        manager.reset();
        pxSqlConnections() = pxConnections{}; // no connection outlives its case
        UsingSql = false;
    }
    void SetUp() override {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
    }

    bool sql() const { return engine == Engine::sql; }
    // In a forked child: the parent's links to the server stay the parent's; this process
    // opens its own.
    void ownSqlLinksInChild() {
        if (!sql())
            return;
        auto &links = pxSqlConnections();
        (void)links.main.release();
        for (auto &slot : links.query)
            (void)slot.release();
        manager = std::make_unique<pxManager>("Client");
    }
    std::filesystem::path dataDir() const { return site.root() / "c" / "Data"; }
    std::string doorFile() const { return (dataDir() / "door.db").string(); }
    // Every row's key in table order.
    static std::string keys(pxDoor &table) {
        std::string seen;
        pxDoorRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            seen += row.Key() + " ";
        table.SelectEnd();
        return seen;
    }
    void fill(pxDoor &table, std::initializer_list<pxDoorRecord> rows) {
        for (auto row : rows)
            ASSERT_TRUE(table.Insert(row)) << row.Key();
    }

    Engine engine = Engine::paradox;
    std::string skipReason;
    orvessa::test::TempSite site;
    BoxRecorder boxes;
    std::unique_ptr<pxManager> manager;
};

// One set of table-layer cases, run on the table engine and on the SQL server.
class TableLayerTest : public TableLayerBase<::testing::TestWithParam<Engine>> {
protected:
    explicit TableLayerTest(const std::string &extraIni = "") : TableLayerBase(extraIni) {}
};
// Cases of table files and engine results.
class EngineTableTest : public TableLayerBase<::testing::Test> {
protected:
    explicit EngineTableTest(const std::string &extraIni = "") : TableLayerBase(extraIni) {}
};
// Cases of the SQL server alone.
class SqlTableTest : public TableLayerBase<::testing::Test, Engine::sql> {
protected:
    explicit SqlTableTest(const std::string &extraIni = "") : TableLayerBase(extraIni) {}
};

inline std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::sql ? "Sql" : "Paradox";
}

} // namespace pxtest

// Runs the cases of a TableLayerTest fixture on both engines.
#define PX_ON_BOTH_ENGINES(Fixture)                                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(pxtest::Engine::paradox, pxtest::Engine::sql),       \
                             pxtest::engineName)
