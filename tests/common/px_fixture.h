#pragma once
// Small test tables of their own string numbers, a private site with its data folder, a
// manager, and a message-box hook that records every box and answers from a list.
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "platform/msgbox/msgbox.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"
#include "tests/support/temp_site.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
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

// The site and the manager are made in the constructor, so a derived fixture's table members
// already see the strings and the data folder.
class TableLayerTest : public ::testing::Test {
protected:
    explicit TableLayerTest(const std::string &extraIni = "") {
        orvessa::res::registerStrings(kStrings);
        UsingSql = false;
        SetClientBuild(false);
        site.writeIni("[Commander]\nDataBaseDir=C:\\Data\n" + extraIni);
        std::filesystem::create_directories(dataDir());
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

    orvessa::test::TempSite site;
    BoxRecorder boxes;
    std::unique_ptr<pxManager> manager;
};

} // namespace pxtest
