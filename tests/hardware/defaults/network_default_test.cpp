// The network default-settings dialogs as the installer meets them: what a fresh settings file
// shows, what OK writes (every key of the kind's section, in order, and nothing else), the
// round trips of a long name, a description with line breaks, "No Site Code" and the time
// zones, what the network editor then starts a new network with, and a write the file refuses.
#include "hardware/defaults/network_default.h"
#include "tests/hardware/defaults/defaults_fixture.h"
#include "tests/hardware/networks/network_fixture.h"
#include "tests/hardware/read_only_file.h"

#include <fstream>
#include <sstream>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using N = NetworkEdit;
// Both names must match the sections the dialog writes: the refused-write test expects an empty
// section, which a misspelt name would give as well.
constexpr const char *DirectSection = "Network - Direct Connect", *DialupSection = "Network - Dialup";

// NetworkTest supplies the shell window, the port rows and the message slot; this class adds the
// dialog runner and a raw view of the settings file.
class NetworkDefaultTest : public NetworkTest {
protected:
    // Hands runDefaults the call that opens the dialog for one kind and the steps to perform on
    // it. The steps have to end the dialog themselves, by an accepted OK or by Cancel. The result
    // is true after a Cancel too, even when the file refused the write, so it does not tell
    // whether anything was stored.
    bool run(int kind, const std::function<void(EditDialog &)> &act) {
        return runDefaults([this, kind] { RunNetworkDefaults(&window(), kind); }, act);
    }
    // Reads the file as it lies on disk, where iniSection() gives parsed lines, so escapes and
    // untouched content can be compared. A file that cannot be opened gives an empty string.
    static std::string iniText() {
        std::ifstream in(ini::mainIniPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(NetworkDefaultTest, AFreshSettingsFileShowsTheDialogsOwnStartValuesAndOkWritesTheSection) {
    openShell();
    // One port of each type shows the filter from both sides: the direct dialog must list COM3:
    // and leave out COM4:, the dialup dialog the reverse.
    addPort("COM3:", "Serial");
    addPort("COM4:", "Modem");
    EXPECT_TRUE(run(NetworkDefault::Direct, [](EditDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Def Network - Direct Connect");
        EXPECT_EQ(shownText(d, N::NameId), "Name");
        EXPECT_EQ(shownText(d, N::DescriptionId), "Description");
        EXPECT_EQ(shownText(d, N::SiteCodeId), "");
        EXPECT_EQ(shownText(d, N::ProtocolId), "4420e");
        EXPECT_EQ(shownText(d, N::VersionId), "Version 3.0+");
        EXPECT_EQ(entriesOf(d, N::ProtocolId), QStringList({"4420e", "4420p", "4420k"}));
        EXPECT_EQ(entriesOf(d, N::BaudRateId), QStringList({"300", "600", "1200", "2400", "4800", "9600"}));
        EXPECT_EQ(shownText(d, N::BaudRateId), "300");
        EXPECT_EQ(shownText(d, N::ScheduleId), "<Never>");
        EXPECT_EQ(entriesOf(d, N::ComPortId).first(), "COM1:") << "\"COM 1:\" matches none: the first port";
        EXPECT_TRUE(entriesOf(d, N::ComPortId).contains("COM3:")) << "the serial row's port";
        EXPECT_FALSE(entriesOf(d, N::ComPortId).contains("COM4:")) << "a modem's port is no direct line";
        EXPECT_EQ(shownText(d, N::ComPortId), "COM1:");
        // isVisibleTo(&d) asks whether the control would show with the dialog, so the answer does
        // not hang on the dialog being on screen.
        EXPECT_FALSE(d.control(N::TimeZoneId)->isVisibleTo(&d));
        EXPECT_FALSE(d.control(N::DialOutId)->isVisibleTo(&d));
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    // Comparing the whole list fixes order and number at once: seven lines, without the phone
    // number and time area whose controls are hidden for this kind.
    EXPECT_EQ(iniSection(DirectSection),
              std::vector<std::string>({"Name=Name", "Description=Description", "Site Code=", "Protocol=4420e",
                                        "Comm Port=COM1:", "Baud Rate=300", "Connect Schedule=<Never>"}));

    EXPECT_TRUE(run(NetworkDefault::Dialup, [](EditDialog &d) {
        EXPECT_EQ(d.windowTitle(), " Def Network - Dialup");
        EXPECT_EQ(shownText(d, N::DialOutId), "");
        EXPECT_EQ(shownText(d, N::TimeZoneId), " 0 Same Time");
        const QStringList zones = entriesOf(d, N::TimeZoneId);
        EXPECT_EQ(zones.size(), 9);
        EXPECT_EQ(zones.last(), "-4 hours (behind)");
        EXPECT_TRUE(entriesOf(d, N::ComPortId).contains("COM4:"));
        EXPECT_FALSE(entriesOf(d, N::ComPortId).contains("COM3:"));
        EXPECT_TRUE(d.control(N::TimeZoneId)->isEnabled());
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    EXPECT_EQ(keysOf(iniSection(DialupSection)),
              std::vector<std::string>({"Name", "Description", "Site Code", "Protocol", "Comm Port", "Baud Rate",
                                        "Connect Schedule", "Phone Number", "Time Area"}));
    EXPECT_EQ(iniSection(DialupSection).back(), "Time Area=0") << "\" 0 \" as the file layer keeps it";

    // Taken after both sections are stored, so the comparison after Cancel covers the whole file
    // and not just the section of the dialog that was cancelled.
    const std::string before = iniText();
    EXPECT_TRUE(run(NetworkDefault::Direct, [](EditDialog &d) {
        typeText(d, N::NameId, "Changed");
        d.closeWindow(ui::IdCancel);
    }));
    EXPECT_EQ(iniText(), before) << "Cancel writes nothing";
    // The absence of a message gives no event to wait for. Running the event loop for 20 ms lets a
    // command that was sent arrive before the slot is checked.
    QTest::qWait(20);
    EXPECT_FALSE(slot_.readMessage().has_value()) << "a command reached the I/O server";
    EXPECT_FALSE(network("Name").has_value()) << "no row";
}

TEST_F(NetworkDefaultTest, WhatTheDialogWritesComesBackInItAndStartsTheEditorsNewNetworks) {
    openShell();
    // One character more than comes back: a 30-byte read keeps a byte for the terminator, so 30
    // letters typed return as 29.
    const std::string thirty(30, 'n');
    EXPECT_TRUE(run(NetworkDefault::Dialup, [&](EditDialog &d) {
        typeText(d, N::NameId, thirty);
        typeText(d, N::DescriptionId, "Gate 1\nrear\\side\n");
        // The rate is picked between protocol changes, 4420k to 4420p and back, so a change that
        // refilled the list and lost the selection would show here.
        chooseLine(d, N::ProtocolId, "4420k");
        chooseLine(d, N::BaudRateId, "4800");
        chooseLine(d, N::ProtocolId, "4420p");
        chooseLine(d, N::ProtocolId, "4420k");
        EXPECT_EQ(entriesOf(d, N::BaudRateId).size(), 6) << "one list of six rates";
        EXPECT_EQ(shownText(d, N::BaudRateId), "4800") << "the rate kept across protocols";
        // click() emits clicked as an operator's press does, while setChecked() would emit only
        // toggled.
        d.control<QCheckBox>(N::NoSiteCodeId)->click();
        EXPECT_EQ(shownText(d, N::SiteCodeId), "*");
        EXPECT_FALSE(d.control(N::SiteCodeId)->isEnabled());
        typeText(d, N::DialOutId, "9W555");
        chooseLine(d, N::TimeZoneId, "+1 hour (ahead)");
        EXPECT_TRUE(pressDefaultsOk(d));
    }));
    // In the file each line break is the two characters backslash and n, and a single backslash is
    // doubled: rear\side is stored as rear\\side.
    EXPECT_NE(iniText().find(R"(Description=Gate 1\nrear\\side\n)"), std::string::npos)
        << "one line, escaped:\n" << iniText();
    // This run ends with Cancel, so the editor opened next still starts from what the first OK
    // stored.
    EXPECT_TRUE(run(NetworkDefault::Dialup, [&](EditDialog &d) {
        EXPECT_EQ(shownText(d, N::NameId), thirty.substr(0, 29)) << "a 30-byte read";
        EXPECT_EQ(shownText(d, N::DescriptionId), "Gate 1\nrear\\side\n");
        EXPECT_TRUE(isChecked(d, N::NoSiteCodeId));
        EXPECT_EQ(shownText(d, N::SiteCodeId), "*");
        EXPECT_EQ(shownText(d, N::BaudRateId), "4800");
        EXPECT_EQ(shownText(d, N::DialOutId), "9W555");
        EXPECT_EQ(shownText(d, N::TimeZoneId), "+1 hour (ahead)");
        d.closeWindow(ui::IdCancel);
    }));
    // The calls without a dialog argument look at the editor opened here, which has to take its
    // start values from the same dialup section.
    NetworkEdit &e = editNew(NetworkData::kDialup);
    EXPECT_TRUE(checked(N::NoSiteCodeId)) << "\"*\": No Site Code";
    EXPECT_EQ(text(N::SiteCodeId), "*");
    EXPECT_EQ(text(N::DescriptionId), "Gate 1\nrear\\side\n");
    EXPECT_EQ(selected(N::TimeZoneId), "+1 hour (ahead)");
    e.closeWindow(ui::IdCancel);
}

TEST_F(NetworkDefaultTest, AStoredTimeAreaLandsOnItsZoneWithOrWithoutItsBlanks) {
    openShell();
    // The quoted forms carry a blank inside the quotes and the bare ones may lack it; both must
    // find the zone. A value that fits no zone, such as +5, and an empty one fall to " 0 Same
    // Time".
    const struct {
        const char *stored, *zone;
    } cases[] = {{"\" 0 \"", " 0 Same Time"},     {"0", " 0 Same Time"},        {"+1 ", "+1 hour (ahead)"},
                 {"\"+1 \"", "+1 hour (ahead)"}, {"-4", "-4 hours (behind)"}, {"-4 ", "-4 hours (behind)"},
                 {"+5", " 0 Same Time"},         {"", " 0 Same Time"}};
    for (const auto &c : cases) {
        // The section holds nothing but the time area, and each pass ends with Cancel, so no OK
        // puts the dialog's own form of the value in its place.
        writeIni(std::string("[Network - Dialup]\nTime Area=") + c.stored + "\n");
        EXPECT_TRUE(run(NetworkDefault::Dialup, [&](EditDialog &d) {
            EXPECT_EQ(shownText(d, N::TimeZoneId), c.zone) << "stored [" << c.stored << "]";
            d.closeWindow(ui::IdCancel);
        }));
    }
}

TEST_F(NetworkDefaultTest, AWriteTheFileRefusesIsNamedAndKeepsTheDialogOpen) {
    openShell();
    ui::BoxRecorder boxes;
    // The guard lasts to the end of the test, so the file still refuses writes when the section is
    // read at the end.
    ReadOnlyFile readOnly(ini::mainIniPath().string());
    EXPECT_TRUE(run(NetworkDefault::Direct, [&](EditDialog &d) {
        EXPECT_FALSE(pressDefaultsOk(d)) << "the dialog stays open";
        // ASSERT leaves only this lambda, but does so before boxes[0] is read from an empty list.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find(ini::mainIniPath().string()), std::string::npos) << boxes.boxes[0].text;
        EXPECT_EQ(boxes.boxes[0].caption, " Def Network - Direct Connect");
        // The refused OK left the dialog open, so Cancel has to end it before run() can return.
        d.closeWindow(ui::IdCancel);
    }));
    EXPECT_TRUE(iniSection(DirectSection).empty());
}

} // namespace
