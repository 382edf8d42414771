// The driver's configuration dialog "ZOVCFG", opened through the layer as the system's driver
// setup opens it: the stored settings shown, edited and written back to SYSTEM.INI on OK.
#include "tests/programs/MCIZOV32/mcizov_fixture.h"

#include "platform/ini/ini.h"

#include <QAbstractButton>
#include <QTest>

namespace orvessa::test {
namespace {

// Plays the user in the driver's setup dialog and compares the Config entry before and after. A
// test hands configure a function that clicks buttons by id; configureDevice runs it on the open
// dialog and gives back 1 for OK and 0 for a cancel. The entry is eight fields with commas between
// them, the fourth in hexadecimal, and store and stored reach it directly in SYSTEM.INI without
// the dialog. One test opens the device itself, to show that the driver reads the same entry.
class ConfigTest : public McizovTest {
protected:
    // Runs the dialog with this driver; answers the dialog's answer.
    mci::Field configure(ui::DialogDriver driver) {
        ui::queueDialogDriver(std::move(driver));
        // Neither 1 nor 0, so an answer that was not written cannot pass for OK or Cancel.
        mci::Field answer = -1;
        EXPECT_EQ(mci::configureDevice("overlay", 0, &answer), 0);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the driver's dialog ran";
        return answer;
    }
    std::string stored() const {
        // The fallback text tells an entry that does not exist from one that is empty.
        return ini::IniFile(site.root() / "SYSTEM.INI").getString("SparvelMCI", "Config", "<none>");
    }
    void store(const std::string &text) const {
        ini::IniFile(site.root() / "SYSTEM.INI").writeString("SparvelMCI", "Config", text);
    }
    static void click(ui::Dialog &dialog, int id) {
        auto *button = dialog.control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static bool checked(ui::Dialog &dialog, int id) { return dialog.control<QAbstractButton>(id)->isChecked(); }
};

TEST_F(ConfigTest, WithoutASectionTheDefaultsAreShownAndOkWritesThem) {
    std::vector<int> checkedIds;
    const mci::Field answer = configure([&](ui::Dialog &d) {
        EXPECT_EQ(d.windowTitle(), "Sparvel MCI Setup");
        EXPECT_EQ(d.objectName(), "ZOVCFG");
        // Walks the whole id range and skips ids without a button, so a button checked by mistake
        // shows up in the list as well as one left unchecked.
        for (int id = 100; id <= 162; ++id)
            if (auto *b = d.control<QAbstractButton>(id); b && b->isChecked())
                checkedIds.push_back(id);
        // 112 and 113 are checked but disabled: the user sees them and cannot clear them.
        EXPECT_FALSE(d.control(112)->isEnabled());
        EXPECT_FALSE(d.control(113)->isEnabled());
        click(d, ui::IdOk);
    });
    EXPECT_EQ(answer, 1);
    // NTSC, Comp, Source 1, clip, position and size video, no flash, delay 1, odd, no replication.
    EXPECT_EQ(checkedIds, (std::vector<int>{101, 104, 106, 111, 112, 113, 131, 141, 150, 160}));
    // Button 110 + n stands for bit n of the fourth field: 111, 112 and 113 give 2 + 4 + 8 = 000E.
    EXPECT_EQ(stored(), "0,0,1,000E,0,1,1,0");
}

TEST_F(ConfigTest, TheStoredTextIsShownAndEveryGroupWritesItsValue) {
    store("1,2,0,0A0F,2,4,2,1");
    configure([&](ui::Dialog &d) {
        // In the other groups the id is the group's first id plus the field's value: standard 1 is
        // 104 + 1, type 2 is 106 + 2, source 0 is 100, flash 2 is 160 + 2, delay 4 is 130 + 4.
        for (int id : {105, 108, 100, 162, 134, 142, 151, 110, 111, 112, 113, 119, 121})
            EXPECT_TRUE(checked(d, id)) << id;
        for (int id : {104, 106, 101, 160, 130, 140, 150, 114, 118, 120, 122})
            EXPECT_FALSE(checked(d, id)) << id;
        for (int id : {104, 107, 101, 161, 132, 140, 150})
            click(d, id);
        EXPECT_TRUE(checked(d, 107));
        EXPECT_FALSE(checked(d, 108)) << "one button of a group";
        // Button 122 is bit 12, so 1000 is added to 0A0F and the field becomes 1A0F.
        click(d, 122);
        click(d, ui::IdOk);
    });
    EXPECT_EQ(stored(), "0,1,1,1A0F,1,2,0,0");
}

TEST_F(ConfigTest, FreezeAndClipOnOverlapChangeTogether) {
    configure([&](ui::Dialog &d) {
        click(d, 110);
        EXPECT_TRUE(checked(d, 110));
        EXPECT_FALSE(checked(d, 111));
        click(d, ui::IdOk);
    });
    // Bit 1 (value 2) goes out and bit 0 (value 1) comes in: 000E becomes 000D.
    EXPECT_EQ(stored(), "0,0,1,000D,0,1,1,0");
    configure([&](ui::Dialog &d) {
        // This second run starts from the 000D just written; going back to 111 and adding 114, bit
        // 4, gives 001E.
        click(d, 111);
        EXPECT_FALSE(checked(d, 110));
        EXPECT_TRUE(checked(d, 111));
        click(d, 114);
        click(d, ui::IdOk);
    });
    EXPECT_EQ(stored(), "0,0,1,001E,0,1,1,0");
}

TEST_F(ConfigTest, CancelWritesNothingAndAnswers0) {
    store("1,2,0,0A0F,2,4,2,1");
    EXPECT_EQ(configure([&](ui::Dialog &d) {
                  // A setting is changed first, so the unchanged entry below shows that the edit
                  // was dropped.
                  click(d, 104);
                  click(d, ui::IdCancel);
              }),
              0);
    EXPECT_EQ(stored(), "1,2,0,0A0F,2,4,2,1");
    EXPECT_EQ(configure([&](ui::Dialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }), 0) << "Escape and the close box cancel";
    EXPECT_EQ(stored(), "1,2,0,0A0F,2,4,2,1");
}

TEST_F(ConfigTest, TheStoredSettingsAreTheDevicesAtEveryOpen) {
    store("1,2,0,0006,2,4,2,1");
    ASSERT_EQ(send("open overlay alias v"), "1");
    EXPECT_EQ(send("status v standard"), "1");
    EXPECT_EQ(send("status v type"), "2");
    EXPECT_EQ(send("status v source"), "0");
    EXPECT_EQ(send("status v autowin"), "6");
    EXPECT_EQ(send("status v flashtype"), "2");
    EXPECT_EQ(send("status v flashdelay"), "4");
    EXPECT_EQ(send("status v grabalign"), "2");
    EXPECT_EQ(send("status v fieldrep"), "1");
    // The entry is read when the device opens, so the new text needs a close and another open to
    // take effect.
    send("close v");
    store("garbage");
    ASSERT_EQ(send("open overlay alias v"), "1");
    // Text that cannot be read as settings gives the defaults, and 14 is the 000E of the default
    // entry.
    EXPECT_EQ(send("status v autowin"), "14");
}

TEST_F(ConfigTest, WithoutAnOperatorOrADriverTheDialogIsCancelled) {
    mci::Field answer = -1;
    // No dialog function is queued here, so the dialog ends as a cancel instead of waiting for a
    // user, and nothing is written.
    EXPECT_EQ(mci::configureDevice("overlay", 0, &answer), 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(stored(), "<none>");
    // SYSTEM.INI names no driver for "camera", which is an error of the layer and not a cancelled
    // dialog.
    EXPECT_EQ(mci::configureDevice("camera", 0, &answer), mci::kErrorNoDriver);
}

} // namespace
} // namespace orvessa::test
