// The door default-settings dialog as the installer meets it: what a fresh settings file
// shows, what OK writes (all 31 keys of section "Door", in order, and nothing else), the door
// number's points, the card-graphic boxes and the scripts' "<none>" through the file and back,
// and what the door editor then starts a new door with.
#include "custlib/tab_sheet.h"
#include "hardware/defaults/door_default.h"
#include "tests/hardware/defaults/defaults_fixture.h"
#include "tests/hardware/doors/door_fixture.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = AccessPointEdit;

class DoorDefaultTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        for (const char *name : {"Gate Unlock", "Alarm Relay"}) {
            pxScriptRecord row;
            row.SetText("Name", name);
            ASSERT_TRUE(pxScript().Insert(row)) << name;
        }
        openShell("DOORS");
    }
    // The result tells whether the dialog came up at all. Callers must check it, because otherwise
    // the expectations inside act could be passed over unnoticed.
    bool run(const std::function<void(EditDialog &)> &act) {
        return runDefaults([this] { RunDoorDefaults(&window()); }, act);
    }
};

TEST_F(DoorDefaultTest, AFreshSettingsFileShowsTheStartValuesAndOkWritesAllThirtyOneKeys) {
    std::string firstSchedule, firstResponse, firstGraphic;
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Def Door");
        EXPECT_EQ(shownText(d, D::NameId), "Name");
        EXPECT_EQ(entriesOf(d, D::NumberId), QStringList({"1", "2"}));
        EXPECT_EQ(shownText(d, D::NumberId), "1");
        // The strike, contact and exit points of door 1 are 1, 1 and 7, read here as one string.
        EXPECT_EQ(shownText(d, D::StrikeId) + shownText(d, D::ContactId) + shownText(d, D::ExitId), "117");
        EXPECT_EQ(shownText(d, D::NetworkId) + shownText(d, D::ApmId), "");
        EXPECT_EQ(shownText(d, D::StrikeTimeId) + "/" + shownText(d, D::AjarTimeId), "10/10");
        EXPECT_TRUE(isChecked(d, D::DisabledId));
        EXPECT_TRUE(isChecked(d, D::RedGreenId));
        for (int id : {D::ShuntedId, D::LockedId, D::DeniedAccessId})
            EXPECT_FALSE(isChecked(d, id)) << id;
        EXPECT_EQ(shownText(d, D::StrikeTypeId), "Fixed");
        EXPECT_EQ(shownText(d, D::ShuntScheduleId), "<Never>");
        for (int id : D::ScriptIds) {
            EXPECT_EQ(shownText(d, id), "<none>") << id;
            EXPECT_TRUE(entriesOf(d, id).contains("Gate Unlock")) << id;
        }
        for (int id : D::CardBoxIds)
            EXPECT_FALSE(isChecked(d, id)) << id;
        // None of the editor's hide or disable rules: every control of a page shows on it.
        auto *tabs = static_cast<TTabSheet *>(d.control(D::TabsId));
        // A control on a tab page that is not current is hidden, so each page is brought forward
        // before its controls are checked.
        for (int page = 0; page < 3; ++page) {
            tabs->setCurrentIndex(page);
            for (int id : page == 0 ? std::vector<int>{D::OpenScheduleId, D::StrikeTypeId, D::RedGreenId}
                                    : page == 1 ? std::vector<int>{D::ResponseIds[0], D::CardBoxIds[2]}
                                                : std::vector<int>{D::ScriptIds[6]}) {
                EXPECT_TRUE(d.control(id)->isVisibleTo(&d)) << page << ": " << id;
                EXPECT_TRUE(d.control(id)->isEnabled()) << page << ": " << id;
            }
        }
        // The first entries are taken from the lists themselves, which keeps the expected file
        // text below independent of what the tables hold.
        firstSchedule = entriesOf(d, D::OpenScheduleId).first().toStdString();
        firstResponse = entriesOf(d, D::ResponseIds[0]).first().toStdString();
        firstGraphic = entriesOf(d, D::GraphicId).first().toStdString();
        EXPECT_EQ(shownText(d, D::OpenScheduleId), firstSchedule);
        EXPECT_EQ(shownText(d, D::GraphicId), firstGraphic);
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    // The order matters as much as the values, since the whole list is compared. A list still on
    // its first entry is written as that entry's text, not as an empty value.
    std::vector<std::string> expected = {"Name=Name", "Address=1", "Strike Point=1", "Switch Point=1",
                                         "Egress Point=7", "Strike Time=10", "Ajar Time=10",
                                         "Time Schedule=" + firstSchedule, "Contact Schedule=<Never>"};
    for (const char *key : D::ResponseFields)
        expected.push_back(std::string(key) + "=" + firstResponse);
    // "Enabled=N" is the ticked disabled box turned round.
    expected.insert(expected.end(), {"Graphic=" + firstGraphic, "Denied Access=N", "Shunted=N", "Locked=N",
                                     "Enabled=N", "Memory Strike=Fixed", "RedGreen LED=Y"});
    for (const char *key : D::ScriptFields)
        expected.push_back(std::string(key) + "=");
    expected.push_back("Show Badge=0");
    EXPECT_EQ(iniSection("Door"), expected);
    EXPECT_EQ(iniSection("Door").size(), std::size_t(AccessPointDefault::KeyCount));
    EXPECT_TRUE(sent().empty()) << "nothing queued";
    EXPECT_FALSE(pointRow("Name").has_value()) << "no row";
}

TEST_F(DoorDefaultTest, DoorTwoTheCardBoxesAndTheScriptsComeBackAndStartTheEditorsNewDoors) {
    EXPECT_TRUE(run([&](EditDialog &d) {
        // The change is also notified to the dialog, which is what moves the three points to 3, 2
        // and 8.
        chooseLine(d, D::NumberId, "2");
        EXPECT_EQ(shownText(d, D::StrikeId) + shownText(d, D::ContactId) + shownText(d, D::ExitId), "328");
        // The boxes share one number with a bit for each, so all three ticked give "Show Badge=7".
        for (int id : D::CardBoxIds)
            setChecked(d, id, true);
        setChecked(d, D::RedGreenId, false);
        setChecked(d, D::DisabledId, false);
        chooseLine(d, D::StrikeTypeId, "Memory");
        chooseLine(d, D::ScriptIds[0], "Gate Unlock");
        // One character more than a read returns: 30 go in and 29 come back, as the 30 bytes
        // include the terminator.
        typeText(d, D::NameId, std::string(30, 'd'));
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    const std::vector<std::string> stored = iniSection("Door");
    ASSERT_EQ(stored.size(), 31u);
    EXPECT_EQ(stored[1] + " " + stored[2] + " " + stored[3] + " " + stored[4],
              "Address=2 Strike Point=3 Switch Point=2 Egress Point=8");
    EXPECT_EQ(stored.back(), "Show Badge=7");
    // Positions follow the key order: 9 keys up to the contact schedule, 7 responses at 9 to 15,
    // the graphic at 16, three boxes, and then this one at 20. The scripts start at 23.
    EXPECT_EQ(stored[20], "Enabled=Y");
    EXPECT_EQ(stored[22], "RedGreen LED=N");
    EXPECT_EQ(stored[23], "Valid String=Gate Unlock");
    EXPECT_EQ(stored[24], "Invalid String=") << "\"<none>\" is kept as an empty value";

    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, D::NameId), std::string(29, 'd')) << "a 30-byte read";
        EXPECT_EQ(shownText(d, D::NumberId), "2");
        EXPECT_EQ(shownText(d, D::StrikeId) + shownText(d, D::ContactId) + shownText(d, D::ExitId), "328");
        for (int id : D::CardBoxIds)
            EXPECT_TRUE(isChecked(d, id)) << id;
        EXPECT_FALSE(isChecked(d, D::RedGreenId)) << "the one box a read clears";
        EXPECT_FALSE(isChecked(d, D::DisabledId));
        EXPECT_EQ(shownText(d, D::StrikeTypeId), "Memory");
        EXPECT_EQ(shownText(d, D::ScriptIds[0]), "Gate Unlock");
        // The first script was set above, so the loop covers the other six.
        for (int i = 1; i < 7; ++i)
            EXPECT_EQ(shownText(d, D::ScriptIds[i]), "<none>") << "empty: \"<none>\" again, " << D::ScriptFields[i];
        d.closeWindow(ui::IdCancel);
    }));

    // The editor reads the section that OK saved. The cancelled dialog before it changed nothing.
    openEditor(EditDialog::ModeNew);
    for (int id : D::CardBoxIds)
        EXPECT_TRUE(ticked(id)) << "Show Badge 7: box " << id;
    EXPECT_EQ(chosen(D::ScriptIds[0]), "Gate Unlock");
    EXPECT_EQ(chosen(D::ScriptIds[1]), "<none>");
    EXPECT_FALSE(ticked(D::DisabledId));
}

TEST_F(DoorDefaultTest, ATextThatMatchesNothingKeepsTheListAsFilled) {
    // Each value tests one matching rule. "3" and "x" match no entry, so the list keeps its start
    // value. "<al" and "gate" find "<Always>" and "Gate Unlock" by prefix, ignoring case. The
    // yes/no keys take "yes" and "y" as set, while "Nope" leaves its box clear.
    writeIni("[Door]\nAddress=3\nMemory Strike=x\nContact Schedule=\nTime Schedule=<al\nValid String=gate\n"
             "Enabled=no\nShunted=yes\nLocked=y\nDenied Access=Nope\nShow Badge=2\n");
    EXPECT_TRUE(run([&](EditDialog &d) {
        EXPECT_EQ(shownText(d, D::NumberId), "1") << "no match: the first number";
        EXPECT_EQ(shownText(d, D::StrikeTypeId), "Fixed");
        // An empty text is a prefix of every entry, so without a rule of its own it would select
        // the first line.
        EXPECT_EQ(shownText(d, D::ShuntScheduleId), "<Never>") << "an empty text matches nothing";
        EXPECT_EQ(shownText(d, D::OpenScheduleId), "<Always>") << "a prefix, any case";
        EXPECT_EQ(shownText(d, D::ScriptIds[0]), "Gate Unlock");
        EXPECT_TRUE(isChecked(d, D::DisabledId));
        EXPECT_TRUE(isChecked(d, D::ShuntedId));
        EXPECT_TRUE(isChecked(d, D::LockedId));
        EXPECT_FALSE(isChecked(d, D::DeniedAccessId));
        // The value 2 has just the middle box's bit set, which reads "010" across the three boxes.
        EXPECT_EQ(std::to_string(isChecked(d, D::CardBoxIds[0])) + std::to_string(isChecked(d, D::CardBoxIds[1])) +
                      std::to_string(isChecked(d, D::CardBoxIds[2])),
                  "010");
        d.closeWindow(ui::IdCancel);
    }));
}

} // namespace
