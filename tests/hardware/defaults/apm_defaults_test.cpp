// The APM default settings: the 4420e and 4420p forms over section "APM Defaults" - what they
// show without the section, the keys they write and read back, the rules between their boxes,
// a new 4420e made from the defaults, and a settings file that refuses the write.
#include "tests/hardware/apm/apm_fixture.h"
#include "tests/hardware/read_only_file.h"

#include "custlib/tab_sheet.h"
#include "hardware/defaults/apm_defaults.h"
#include "hardware/apm/apm_edit_4420e.h"
#include "platform/ini/ini.h"

#include <QLineEdit>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using D = APM4420pDefault;

// Each test prepares the settings file, runs a form modally through runForm, and then reads the
// file again to see what OK or Cancel did to it. The act callback works the controls from inside
// the modal loop and must close the form, or execute does not return. The key helpers open the
// file anew on every call, so they see what is on disk and not what a form holds. The whole suite
// runs once for each of two engine settings.
class ApmDefaultsTest : public ApmTest {
protected:
    // The form run modally, driven by act (which closes it).
    template <typename Form> void runForm(int doorCount, std::function<void(Form &)> act) {
        pxAPM apms;
        pxAPM4420p models;
        Form form(&window(), apms, models, doorCount);
        // Queued before execute, which blocks until the form closes. The cast to a reference
        // throws if some other dialog comes up.
        ui::queueDialogDriver([&act](ui::Dialog &d) { act(dynamic_cast<Form &>(d)); });
        form.execute();
    }
    static std::string key(const std::string &name) {
        // The fallback text tells an absent key from one stored with an empty value, a difference
        // the forgiveness key depends on.
        return ini::IniFile(ini::mainIniPath()).getString(APM4420eDefault::kSection, name, "<missing>");
    }
    static std::size_t keyCount() {
        return ini::IniFile(ini::mainIniPath()).keyNames(APM4420eDefault::kSection).size();
    }
    static std::string selected(ui::Dialog &e, int id) {
        return e.control<ui::ComboBox>(id)->GetSelString().toStdString();
    }
    static void okClosed(ui::Dialog &e) {
        // Closing with OK is what saves. A form that could not save stays running, so the check
        // below also proves the write went through.
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isRunning()) << "saved";
    }
};

} // namespace

TEST_P(ApmDefaultsTest, WithoutTheSectionTheFormShowsItsDefaultsAndWritesEveryKey) {
    openShell();
    runForm<D>(1, [&](D &f) {
        EXPECT_TRUE(f.windowTitle().startsWith(" Def")) << f.windowTitle().toStdString();
        EXPECT_EQ(f.control<QLineEdit>(D::NameId)->text(), "Name");
        EXPECT_EQ(selected(f, D::AddressId), "1");
        EXPECT_EQ(selected(f, D::BufferedId), "100");
        EXPECT_EQ(selected(f, D::TimeoutId), "0");
        EXPECT_TRUE(ticked(f, D::BatteryId));
        EXPECT_EQ(selected(f, D::KeypadScheduleId), "<Never>");
        EXPECT_EQ(selected(f, D::ForgiveId), "<none>");
        EXPECT_EQ(selected(f, D::TimedId), "<none>");
        EXPECT_EQ(f.Occupancy().outputRelay, 2);
        EXPECT_EQ(f.control<ui::ComboBox>(D::AddressId)->GetCount(), 99);
        EXPECT_FALSE(f.control(D::SecondAddressId)->isVisible());
        EXPECT_FALSE(on(f, D::CapacityId));
        for (int id : std::initializer_list<int>{210, 219, 227})
            EXPECT_FALSE(on(f, id)) << id << ": no points behind a default";
        okClosed(f);
    });
    EXPECT_EQ(keyCount(), 31u);
    EXPECT_EQ(key("Has Battery") + key("Timed Antipassback") + key("Passback Forgiveness"), "Y<none>");
    EXPECT_EQ(key("Open Door On Egress"), "N");

    // The 4420e form leaves the keys it does not own as they were.
    writeIni("[APM Defaults]\nHas Battery=N\nTimed Antipassback=15\nName=Old\n");
    // With two doors the second address is the first plus one, so 98 is the highest first address
    // that keeps the second within 99.
    runForm<APM4420eDefault>(2, [&](APM4420eDefault &f) {
        EXPECT_EQ(f.control<QLineEdit>(D::NameId)->text(), "Old");
        EXPECT_EQ(f.control<ui::ComboBox>(D::AddressId)->GetCount(), 98) << "a dual door ends at 98";
        f.control<QLineEdit>(D::NameId)->setText("Fresh");
        okClosed(f);
    });
    EXPECT_EQ(key("Name"), "Fresh");
    EXPECT_EQ(key("Has Battery") + "/" + key("Timed Antipassback"), "N/15");
    // The form's own 16 keys, Name among them, plus the two it left alone.
    EXPECT_EQ(keyCount(), 18u);
}

TEST_P(ApmDefaultsTest, ValuesAsTheyAreWrittenAndReadBack) {
    openShell();
    runForm<D>(1, [&](D &f) {
        tick(f, D::AntiPassbackId);
        chooseBox(f, D::ForgiveId, "12:00 am");
        tick(f, D::EgressId);
        tick(f, D::NoStrikeId);
        // The box says disabled but the key says enabled, so a ticked box is written as "N".
        tick(f, D::DisabledId);
        okClosed(f);
    });
    EXPECT_EQ(key("Passback Forgiveness"), "0");
    EXPECT_EQ(key("Open Door On Egress"), "Y");
    EXPECT_EQ(key("Enabled"), "N");
    runForm<D>(1, [&](D &f) {
        EXPECT_EQ(selected(f, D::ForgiveId), "12:00 am");
        EXPECT_TRUE(ticked(f, D::NoStrikeId));
        tick(f, D::AntiPassbackId);
        EXPECT_EQ(selected(f, D::ForgiveId), "<none>");
        okClosed(f);
    });
    EXPECT_EQ(key("Passback Forgiveness"), "");

    // Hand-written values: "no" is accepted as well as "N", and "*" for the site codes ticks the
    // box for no site code.
    writeIni("[APM Defaults]\nEnabled=no\nSite Codes=*\nAddress=7\n");
    runForm<D>(2, [&](D &f) {
        EXPECT_TRUE(ticked(f, D::DisabledId)) << "\"no\" reads as disabled";
        EXPECT_TRUE(ticked(f, D::NoSiteCodeId));
        EXPECT_FALSE(on(f, D::SiteCodesId)) << "the 4420p form greys the edit";
        EXPECT_EQ(shownText(f, D::SecondAddressId), "8");
        f.closeWindow(ui::IdCancel);
    });
    runForm<APM4420eDefault>(1, [&](APM4420eDefault &f) {
        EXPECT_TRUE(ticked(f, D::NoSiteCodeId));
        EXPECT_TRUE(on(f, D::SiteCodesId));
        f.closeWindow(ui::IdCancel);
    });
    // A save would have turned this into "N", so the unchanged spelling shows that nothing was
    // written.
    EXPECT_EQ(key("Enabled"), "no") << "Cancel writes nothing";
}

TEST_P(ApmDefaultsTest, ANew4420eStartsFromTheDefaults) {
    openShell();
    addNetwork("North", {{"Protocol", "4420e"}});
    // The card format contains a semicolon, which some settings readers take as the start of a
    // comment. The value has to arrive whole.
    writeIni("[APM Defaults]\nAddress=7\nTamper=Y\nCard Format=B,2-5,6-13,;,D14,F15\n");
    openList();
    selectNetwork("North");
    nextType("4420e", APMType::SingleId);
    // The driver has to be in place before New is pressed, because the editor runs modally inside
    // that press.
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto &e = dynamic_cast<Edit4420eAPM &>(d);
        EXPECT_EQ(selected(e, Edit4420eAPM::AddressId), "7");
        EXPECT_TRUE(ticked(e, Edit4420eAPM::TamperId));
        EXPECT_EQ(e.CardFormat().magStripeFormat, "B,2-5,6-13,;,D14,F15");
        // The section sets no capacity, so this value comes from elsewhere and must survive the
        // defaults being applied.
        EXPECT_EQ(shownText(e, Edit4420eAPM::CapacityId), "9557");
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
}

TEST_P(ApmDefaultsTest, AFileThatRefusesTheWriteKeepsTheFormOpen) {
    openShell();
    writeIni("[APM Defaults]\nName=Kept\n");
    ReadOnlyFile locked(ini::mainIniPath().string());
    // Some accounts, such as root, can write to a read-only file, and the refusal cannot be tested
    // there.
    if (!locked.refusesWrites())
        GTEST_SKIP() << "the settings file cannot be made read-only here";
    ui::BoxRecorder boxes;
    runForm<D>(1, [&](D &f) {
        f.closeWindow(ui::IdOk);
        EXPECT_TRUE(f.isRunning());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find(ini::mainIniPath().string()), std::string::npos) << boxes.boxes[0].text;
        // The refused save leaves the form running, so it has to be cancelled for execute to
        // return.
        f.closeWindow(ui::IdCancel);
    });
    EXPECT_EQ(key("Name"), "Kept");
}

INSTANTIATE_TEST_SUITE_P(Engines, ApmDefaultsTest, ::testing::Values(false, true), engineName);
