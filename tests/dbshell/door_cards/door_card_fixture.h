#pragma once
// The card program's surroundings for the door-card bookkeeping: the access fixture's site
// with the card tables created, helpers that write cards, card groups, access groups and
// door-card rows as the editors and the I/O server would, and read the door-card rows back
// as short texts ("D:1000/5" is card 1000 flagged "D" with intervals 5, in key order).
#include "tests/dbshell/zones/access_fixture.h"
#include "dbshell/door_cards/door_card_work.h"
#include "tables/door_cards.h"

#include <sstream>

namespace shelltest {

// What a run reported, one line per call.
class RecordedProgress : public orvessa::DoorCardProgress {
public:
    void SetCountText(const std::string &label, int i, int n) override {
        calls.push_back("count " + label + std::to_string(i) + " of " + std::to_string(n));
    }
    void SetProgress(long position, long maximum) override {
        calls.push_back("progress " + std::to_string(position) + "/" + std::to_string(maximum));
    }
    void SetMeterText(const std::string &text) override { calls.push_back("meter text " + text); }
    void HideMeter() override { calls.push_back("meter hidden"); }
    bool PumpMessages() override {
        ++pumps;
        if (onPump)
            onPump();
        return true;
    }

    std::vector<std::string> calls;
    int pumps = 0;
    std::function<void()> onPump;
};

class DoorCardTest : public AccessTablesTest {
protected:
    void SetUp() override {
        AccessTablesTest::SetUp();
        if (IsSkipped())
            return;
        for (auto create : {+[] { return pxCard().Create(); }, +[] { return pxCardGroups().Create(); },
                            +[] { return pxCardAG().Create(); }})
            ASSERT_TRUE(create());
        addNetwork(kNet, "Y");
    }

    // "Sending allowed": "When" is "Now" (the default) or a network is in use.
    void forbidSending() {
        writeIni("[Database Prefs]\nWhen=Next\n");
        setInUse(kNet, "N");
    }

    static void addCard(const std::string &number, const std::string &status = "A") {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Name", "Holder " + number);
        row.SetText("Status", status);
        ASSERT_TRUE(pxCard().Insert(row)) << number;
    }
    static void addCardGroupMember(const std::string &group, const std::string &card) {
        pxCardGroupsRecord row;
        row.SetText("Name", group);
        row.SetText("Number", card);
        ASSERT_TRUE(pxCardGroups().Insert(row)) << group << " " << card;
    }
    static void addDirectMember(const std::string &card, const std::string &group) {
        pxCardAGRecord row;
        row.SetText("Card", card);
        row.SetText("Access Group", group);
        ASSERT_TRUE(pxCardAG().Insert(row)) << card;
    }
    // An access group reaching the doors (hash numbers), with its cards and card groups.
    static void addGroupOnDoors(const std::string &name, int number, const std::vector<std::string> &doors,
                                const std::vector<std::string> &cards = {},
                                const std::vector<std::string> &cardGroups = {}) {
        addAccessGroup(name, number, cards, cardGroups);
        for (const std::string &door : doors)
            addAccessSchedule(name, "Door " + door, door, "Always");
    }

    // Sets the door's rows: "I:1000/5 D:1001" (intervals 0 when left out).
    static void setDoorRows(int door, const std::string &rows) {
        pxDoorCard table(door);
        table.Create();
        std::stringstream in(rows);
        for (std::string item; in >> item;) {
            const auto colon = item.find(':'), slash = item.find('/');
            pxDoorCardRecord row;
            row.SetText("Flags", item.substr(0, colon));
            row.SetText("Card", item.substr(colon + 1, slash == std::string::npos ? slash : slash - colon - 1));
            row.SetNumber("Intervals", slash == std::string::npos ? 0 : std::stod(item.substr(slash + 1)));
            ASSERT_TRUE(table.Insert(row)) << item;
        }
    }
    // The door's rows (of one card when card is given).
    static std::string doorRows(int door, const std::string &card = "") {
        std::string rows;
        pxDoorCard table(door);
        table.Create();
        pxDoorCardRecord row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            if (card.empty() || card == row.Text("Card"))
                rows += std::string(rows.empty() ? "" : " ") + row.Text("Flags") + ":" + row.Text("Card") + "/" +
                    std::to_string(static_cast<int>(row.Number("Intervals")));
        table.SelectEnd();
        return rows;
    }
    static std::string agHashOf(const std::string &group) {
        pxAccessGroupRecord row;
        row.SetText("Name", group);
        return pxAccessGroup().Find(row) ? row.Text("AGHash") : "(no row)";
    }
    static StringList listOf(const std::vector<std::string> &texts) {
        StringList list;
        for (const std::string &text : texts)
            list.Add(nstring(text.c_str()));
        return list;
    }

    RecordedProgress progress;
};

} // namespace shelltest
