// The network editor's form as an operator meets it: a new network's start values, the
// protocols and baud rates offered, the COM-port list, what the type and TCP/IP boxes switch,
// what a network in use keeps fixed, and the checks that refuse a save.
#include "tests/hardware/networks/network_fixture.h"

#include "platform/ini/ini.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using N = NetworkEdit;

// Adds nothing to the fixture; it only gives these tests a suite name of their own. Helpers such
// as text, selected and choose act on the editor opened last.
class NetworkEditTest : public NetworkTest {};

} // namespace

TEST_F(NetworkEditTest, ANewNetworkStartsFromItsDefaultsSection) {
    openShell();
    // An empty section: the built-in start values.
    {
        NetworkEdit &e = editNew(NetworkData::kDirect);
        EXPECT_EQ(e.windowTitle(), " New Network - Direct Connect");
        EXPECT_EQ(text(N::NameId), "Name");
        EXPECT_EQ(text(N::DescriptionId), "Description");
        EXPECT_EQ(text(N::SiteCodeId), "0");
        EXPECT_EQ(selected(N::ProtocolId), "4420k");
        EXPECT_EQ(text(N::VersionId), "Version 5.0+");
        EXPECT_EQ(selected(N::BaudRateId), "2400");
        EXPECT_EQ(selected(N::ScheduleId), "<Never>");
        EXPECT_EQ(selected(N::ComPortId), "COM1:") << "the first port; key \"Comm Port\" is not read";
        EXPECT_FALSE(enabled(N::TypeId)) << "the kind was chosen before";
        EXPECT_FALSE(enabled(N::DialOutId));
    }
    {
        NetworkEdit &e = editNew(NetworkData::kDialup);
        EXPECT_EQ(e.windowTitle(), " New Network - Dialup");
        EXPECT_EQ(selected(N::TimeZoneId), " 0 Same Time");
        EXPECT_EQ(text(N::DialOutId), "");
        EXPECT_TRUE(enabled(N::DialOutId));
        EXPECT_TRUE(enabled(N::TimeZoneId));
    }
    // The section as the defaults dialog writes it, the description with its line break.
    const std::string section = "Network - Dialup";
    // Each kind reads its own section, so these values reach the dialup editor only. They have to
    // be written before editNew, which fills the form from them.
    ini::writeProfileString(section, "Name", "Modem bank");
    ini::writeProfileString(section, "Site Code", "*");
    ini::writeProfileString(section, "Protocol", "4420p");
    ini::writeProfileString(section, "Baud Rate", "9600");
    ini::writeProfileString(section, "Phone Number", "9W5551234");
    // Three characters are enough to find the entry: "-2 " selects "-2 hours (behind)".
    ini::writeProfileString(section, "Time Area", "-2 ");
    // In the raw string the backslashes reach the ini file as typed. On reading, backslash-n
    // becomes a line break and a double backslash becomes a single one.
    ini::writeProfileString(section, "Description", R"(Gate 1\nrear\\side)");
    editNew(NetworkData::kDialup);
    EXPECT_EQ(text(N::NameId), "Modem bank");
    EXPECT_EQ(text(N::DescriptionId), "Gate 1\nrear\\side");
    EXPECT_EQ(selected(N::ProtocolId), "4420p");
    EXPECT_FALSE(checked(N::NoSiteCodeId)) << "no \"No Site Code\" but for a 4420k";
    EXPECT_EQ(selected(N::BaudRateId), "9600");
    EXPECT_EQ(text(N::DialOutId), "9W5551234");
    EXPECT_EQ(selected(N::TimeZoneId), "-2 hours (behind)");
}

TEST_F(NetworkEditTest, TheProtocolsOfferedFollowOldPanelsAndTheNetworksApms) {
    struct Case {
        const char *name;
        const char *oldPanels;
        bool withApms;
        const char *stored;
        QStringList offered;
        const char *selected;
    };
    // The Old Panels value decides how far back the offer goes: 0 starts at 4420e, 4420 adds that
    // protocol and 4410 adds 4410/4420 as well. A stored protocol that is not offered gives way to
    // the first entry. Once a network has APMs, only its own protocol is left, even with Old
    // Panels at 4410.
    const Case cases[] = {
        {"no old panels", "0", false, "4420e", {"4420e", "4420p", "4420k"}, "4420e"},
        {"4410 panels", "4410", false, "4410/4420", {"4410/4420", "4420", "4420e", "4420p", "4420k"}, "4410/4420"},
        {"4420 panels", "4420", false, "4420", {"4420", "4420e", "4420p", "4420k"}, "4420"},
        {"a stored 4420 not offered", "0", false, "4420", {"4420e", "4420p", "4420k"}, "4420e"},
        {"a network with APMs", "4410", true, "4420p", {"4420p"}, "4420p"},
    };
    openShell();
    int n = 0;
    for (const Case &c : cases) {
        // Written before the editor opens, because the protocol list is filled at that time.
        writeIni(std::string("[Database Prefs]\nOld Panels=") + c.oldPanels + "\n");
        // Each case gets a network of its own, Net1 to Net5, so the APM added for the last case
        // cannot narrow the offer of another.
        const std::string name = "Net" + std::to_string(++n);
        addNetwork(name, {{"Protocol", c.stored}});
        if (c.withApms)
            addApm("A1", name);
        editExisting(name);
        EXPECT_EQ(entries(N::ProtocolId), c.offered) << c.name;
        EXPECT_EQ(selected(N::ProtocolId), c.selected) << c.name;
    }
}

TEST_F(NetworkEditTest, OldPanelsTakeOnlySlowRatesAndA4420kMayGoWithoutSiteCode) {
    // Without this setting the 4410/4420 protocol chosen below would not be in the list.
    writeIni("[Database Prefs]\nOld Panels=4410\n");
    openShell();
    addNetwork("Net1", {{"Protocol", "4420e"}, {"Baud Rate", "9600"}, {"Site Code", "17"}});
    editExisting("Net1");
    EXPECT_EQ(entries(N::BaudRateId), QStringList({"300", "600", "1200", "2400", "4800", "9600"}));
    EXPECT_EQ(selected(N::BaudRateId), "9600");
    // 1200 is in both the long and the short rate list, so it survives the change of protocol
    // although the stored rate is 9600.
    combo(N::BaudRateId).SetSelString("1200");
    choose(N::ProtocolId, "4410/4420");
    EXPECT_EQ(entries(N::BaudRateId), QStringList({"300", "600", "1200"}));
    EXPECT_EQ(selected(N::BaudRateId), "1200") << "the chosen rate stays";
    // Back to a protocol with the long list, since 9600 cannot be chosen from the short one. The
    // next change then finds neither the chosen nor the stored rate, both 9600, and falls back to
    // 300.
    choose(N::ProtocolId, "4420e");
    choose(N::BaudRateId, "9600");
    choose(N::ProtocolId, "4410/4420");
    EXPECT_EQ(selected(N::BaudRateId), "300") << "neither the chosen nor the stored rate: the first";
    EXPECT_EQ(text(N::VersionId), "");
    EXPECT_FALSE(enabled(N::NoSiteCodeId));

    choose(N::ProtocolId, "4420k");
    EXPECT_TRUE(enabled(N::NoSiteCodeId));
    // Ticking the box writes the star into the site code and locks the field. The star is also
    // what gets stored, and the reopened editor below ticks the box because of it.
    click(N::NoSiteCodeId);
    EXPECT_EQ(text(N::SiteCodeId), "*");
    EXPECT_FALSE(enabled(N::SiteCodeId));
    ASSERT_TRUE(pressOk());
    EXPECT_STREQ(network("Net1")->Text("Site Code"), "*");

    editExisting("Net1");
    EXPECT_TRUE(checked(N::NoSiteCodeId));
    click(N::NoSiteCodeId);
    EXPECT_EQ(text(N::SiteCodeId), "") << "the star goes with the box";
    EXPECT_TRUE(enabled(N::SiteCodeId));
    // Only a 4420k may go without a site code, so leaving that protocol clears the box as well as
    // disabling it.
    choose(N::ProtocolId, "4420e");
    EXPECT_FALSE(checked(N::NoSiteCodeId));
    EXPECT_FALSE(enabled(N::NoSiteCodeId));
}

TEST_F(NetworkEditTest, TheComPortListHoldsTheKindsRowsAndThePlainPortsLeft) {
    struct Case {
        const char *name;
        const char *maxPorts;
        QStringList offered;
    };
    // Ports from 10 up carry the Windows device prefix, and the literals double each backslash. A
    // count of zero or less falls back to 4.
    const Case cases[] = {
        {"12 ports", "12",
         {"COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:", "\\\\.\\COM10",
          "\\\\.\\COM11", "\\\\.\\COM12"}},
        {"0 counts as 4", "0", {"COM1:", "COM2:", "COM3:", "COM4:"}},
        {"-3 counts as 4", "-3", {"COM1:", "COM2:", "COM3:", "COM4:"}},
    };
    openShell();
    for (const Case &c : cases) {
        writeIni(std::string("[IOServer]\nMax COM Ports=") + c.maxPorts + "\n");
        editNew(NetworkData::kDirect);
        QStringList offered = entries(N::ComPortId);
        // Both sides are sorted the same way, so these cases check which ports are offered and not
        // their order.
        offered.sort(Qt::CaseInsensitive);
        QStringList expected = c.offered;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(offered, expected) << c.name;
    }

    // Rows of the kind are offered, others' rows and taken names are not.
    writeIni("");
    // COM1: and COM4: have no row and are offered to both kinds. COM2: goes to direct networks
    // only, COM3: to dialup only, and the remote row "9" to neither.
    addPort("COM2:", "Serial");
    addPort("COM3:", "Modem");
    addPort("9", "Remote");
    editNew(NetworkData::kDirect);
    EXPECT_EQ(entries(N::ComPortId), QStringList({"COM1:", "COM2:", "COM4:"}));
    editNew(NetworkData::kDialup);
    EXPECT_EQ(entries(N::ComPortId), QStringList({"COM1:", "COM3:", "COM4:"}));
}

TEST_F(NetworkEditTest, ChangingTheTypeKeepsThePortOrAsksFirst) {
    openShell();
    addPort("COM2:", "Serial");
    addPort("COM3:", "Modem");
    // A port of its own would stay offered for either type; this one is shared.
    addNetwork("Net0", {{"Comm Port", "COM2:"}});
    addNetwork("Net1", {{"Comm Port", "COM2:"}});
    editExisting("Net1");
    EXPECT_EQ(entries(N::TypeId), QStringList({"Direct", "Dialup"}));
    EXPECT_EQ(selected(N::ComPortId), "COM2:");

    ui::BoxRecorder boxes;
    // COM2: belongs to a serial row and is shared with Net0, so the dialup list cannot hold it and
    // the editor has to ask.
    boxes.answers = {ui::AnswerCancel};
    choose(N::TypeId, "Dialup");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The COM Port will change if you change Network Types.");
    EXPECT_EQ(boxes.boxes[0].caption, "COM Port");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxOkCancel | ui::BoxIconExclamation);
    EXPECT_EQ(selected(N::TypeId), "Direct") << "Cancel: the type is back";
    EXPECT_EQ(selected(N::ComPortId), "COM2:") << "and so is the port";
    // Kind 2 is direct and 1 is dialup. It has to go back together with the type shown, or the
    // form and its kind would disagree.
    EXPECT_EQ(editor_->Kind(), 2);

    boxes.answers = {ui::AnswerOk};
    choose(N::TypeId, "Dialup");
    // COM1: has no row in the port table, so it is free for either kind. That is why the change
    // back to Direct below can keep it.
    EXPECT_EQ(selected(N::ComPortId), "COM1:") << "OK: the first port of the new kind";
    EXPECT_EQ(editor_->Kind(), 1);
    EXPECT_TRUE(enabled(N::DialOutId));
    EXPECT_TRUE(enabled(N::TimeZoneId));

    // A port both kinds offer is kept without a question.
    choose(N::TypeId, "Direct");
    // Still the two boxes from before: the last change raised none.
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(selected(N::ComPortId), "COM1:");
    EXPECT_FALSE(enabled(N::DialOutId));
    ASSERT_TRUE(pressOk());
    EXPECT_STREQ(network("Net1")->Text("Type"), "Direct");
}

TEST_F(NetworkEditTest, UseTcpIpSwitchesBetweenThePortAndTheAddress) {
    openShell();
    // A remote port's row keeps the TCP port number in "Max Baud Rate", so 3001 appears in the
    // port number field and not as a baud rate.
    addPort("7", "Remote", {{"IPAddress", "10.0.0.5"}, {"Max Baud Rate", "3001"}, {"UseDefaults", "Y"}});
    addNetwork("Net1", {{"Comm Port", "7"}});
    addNetwork("Net2");
    editExisting("Net1");
    EXPECT_TRUE(checked(N::UseTcpId));
    EXPECT_EQ(text(N::IpAddressId), "10.0.0.5");
    EXPECT_EQ(text(N::PortNumberId), "3001");
    EXPECT_TRUE(enabled(N::IpAddressId));
    EXPECT_FALSE(enabled(N::ComPortId));
    EXPECT_FALSE(enabled(N::DigiBoardId));
    // Unticking swaps the two groups: the COM port and DigiBoard controls come on, while the
    // address, port number and time zone go off. Net2 below goes the other way, starting unticked.
    click(N::UseTcpId);
    EXPECT_TRUE(enabled(N::ComPortId));
    EXPECT_TRUE(enabled(N::DigiBoardId));
    EXPECT_FALSE(enabled(N::IpAddressId));
    EXPECT_FALSE(enabled(N::PortNumberId));
    EXPECT_FALSE(enabled(N::TimeZoneId));

    editExisting("Net2");
    EXPECT_FALSE(checked(N::UseTcpId));
    EXPECT_FALSE(enabled(N::IpAddressId));
    click(N::UseTcpId);
    EXPECT_TRUE(enabled(N::IpAddressId));
    EXPECT_TRUE(enabled(N::TimeZoneId));
    EXPECT_FALSE(enabled(N::ComPortId));
}

TEST_F(NetworkEditTest, WhileTheServerRunsANetworkTheLineCannotBeEdited) {
    openShell();
    addNetwork("Net1");
    // Net1 is the network edited, yet the "In Use" mark is on another one: a single network in use
    // locks the line settings of the rest.
    addNetwork("Busy", {{"In Use", "Y"}});
    editExisting("Net1");
    for (int id : {N::NameId, N::ProtocolId, N::TypeId, N::ComPortId, N::BaudRateId, N::DialOutId, N::TimeZoneId})
        EXPECT_FALSE(enabled(id)) << "control " << id;
    // These settings do not touch the line, so they can still be changed and saved while the
    // server runs.
    for (int id : {N::DescriptionId, N::SiteCodeId, N::ScheduleId})
        EXPECT_TRUE(enabled(id)) << "control " << id;
    setText(N::DescriptionId, "Yard panels");
    ASSERT_TRUE(pressOk());
    EXPECT_STREQ(network("Net1")->Text("Description"), "Yard panels");

    // Viewing changes nothing whatever is pressed.
    NetworkEdit &view = editExisting("Net1", EditDialog::ModeView);
    EXPECT_FALSE(enabled(N::DescriptionId));
    EXPECT_FALSE(view.control(ui::IdOk)->isVisible());
}

TEST_F(NetworkEditTest, TheChecksRefuseASaveAndLeaveTheEditorOpen) {
    openShell();
    addNetwork("Net1");
    addNetwork("Net2");
    ui::BoxRecorder boxes;
    // Reads the recorder at the time of the call, so it gives the newest box, or an empty string
    // if there was none.
    const auto lastBox = [&boxes] {
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().caption + ": " + boxes.boxes.back().text;
    };

    editExisting("Net1");
    setText(N::NameId, "");
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(lastBox(), "Network: A Network Must Have a Name.");
    setText(N::NameId, "Net2");
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(lastBox(), "Network: This Network name is already being used.");

    // Two rounds: No to the first question, then Yes to the first and No to the second. The number
    // of answers is also the number of boxes expected.
    for (const auto &answers : {std::deque{ui::AnswerNo}, std::deque{ui::AnswerYes, ui::AnswerNo}}) {
        // Typed again in each round, because a No puts "Net1" back into the field.
        setText(N::NameId, "Net3");
        boxes.answers = answers;
        const std::size_t before = boxes.boxes.size();
        EXPECT_FALSE(pressOk());
        // An ASSERT, since the next lines index the box at "before" and must not run if it never
        // came.
        ASSERT_EQ(boxes.boxes.size(), before + answers.size());
        EXPECT_EQ(boxes.boxes[before].caption + ": " + boxes.boxes[before].text, "Rename: Do you wish to rename this Item?");
        // The second button, No, is the default, so pressing Enter by habit does not start a
        // rename.
        EXPECT_EQ(boxes.boxes[before].style, ui::BoxYesNo | ui::BoxDefaultButton2);
        if (answers.size() == 2) {
            EXPECT_EQ(lastBox(), "Caution - Be Carefull: Are You Sure?\n\nThis could take a while!");
        }
        EXPECT_EQ(text(N::NameId), "Net1") << "No puts the old name back";
    }

    setText(N::NameId, "Net3");
    // The row is marked in use while the editor is already open, so the refusal shows that the
    // save looks at the table again and does not rely on what it loaded.
    pxNetworkRecord busy = *network("Net1");
    busy.SetText("In Use", "Y");
    ASSERT_TRUE(pxNetwork().Update(busy));
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(lastBox(), "Network: Please disconnect from this Network before renaming it.");
    // Both names are looked up to show that the refused rename left the old row and made no new
    // one.
    EXPECT_TRUE(network("Net1").has_value());
    EXPECT_FALSE(network("Net3").has_value());

    editExisting("Net2");
    click(N::UseTcpId);
    // The second part is empty, which IsValidIPAddress rejects.
    setText(N::IpAddressId, "1..2.3");
    EXPECT_FALSE(pressOk());
    EXPECT_EQ(lastBox(), "IP Address: The IP Address is invalid");
    // IsValidIPAddress returns false for an empty string, so this save succeeds only because the
    // editor does not ask it about an empty address.
    setText(N::IpAddressId, "");
    EXPECT_TRUE(pressOk()) << "an empty address is not checked";
}

// Pins which strings pass, including lenient ones, because a stricter check would refuse addresses
// that are accepted now. An empty last part, letters, a leading space and a plus sign pass. An
// empty part earlier on, fewer than three dots, a minus sign and a value above 255 do not.
TEST(IsValidIPAddress, TheChecksPartsAreKept) {
    struct Case {
        const char *address;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.1.20", true}, {"0.0.0.0", true},    {"255.255.255.255", true},
        {"1.2.3.", true},       {"a.b.c.d", true},    {" 1.+2.3.4", true},
        {"1..2.3", false},      {".1.2.3", false},    {"1.2.3", false},
        {"256.1.1.1", false},   {"1.2.3.256", false}, {"1.2.3..", false},
        {"-1.2.3.4", false},    {"", false},          {"99999999999999999999.1.1.1", false},
    };
    // The quotes in the message make an empty address or a leading space visible when a case
    // fails.
    for (const Case &c : cases)
        EXPECT_EQ(IsValidIPAddress(c.address), c.valid) << '"' << c.address << '"';
}
