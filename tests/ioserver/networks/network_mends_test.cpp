// Where the network and its APMs are sounder than the rows or lines they are given: APM and
// point addresses that have no slot, lines holding control bytes, echoes on serial lines that
// the character filter changed, and boxes raised inside a timer tick.
#include "ioserver/panels/apm_factory.h"
#include "tests/ioserver/networks/network_fixture.h"
#include "tests/ioserver/lines/transport_fixture.h"

namespace orvessa::test {
namespace {

// Routable addresses run from 1 to 99, and a dual door APM also takes the address after its own.
// At 99 it would need 100 and is refused; at 97 it takes 98 as well, which is why the door lookup
// for 98 must find it.
TEST(NetworkMends, AnApmAddressThePanelsCannotBeRoutedMakesNoApm) {
    const struct {
        const char *name;
        const char *address;
        bool dualDoor, made;
    } cases[] = {
        {"Broadcast", "0", false, false}, {"Beyond", "100", false, false}, {"Dual99", "99", true, false},
        {"Letters", "x", false, false},   {"Negative", "-3", false, false}, {"First", "1", false, true},
        {"Last", "99", false, true},      {"Dual98", "97", true, true},
    };
    NetworkRig rig;
    rig.addNetwork({});
    for (const auto &c : cases)
        rig.addApm({.name = c.name, .dualDoor = c.dualDoor, .addressText = c.address});
    rig.makeNetwork();
    ASSERT_TRUE(rig.net->SelectNetwork("North", 0, ""));
    // No simulated panel is added, so the test waits only until the network is enabled, by which
    // time the rows have been read, and not for a complete start-up.
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->networkEnabled(); }));
    const auto refused = rig.publisher.withCode(IOApm::kApmGeneralError);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.net->FindApm(c.name) != nullptr, c.made);
        // Searches all the reports, so their order doesn't matter. Together with the check above,
        // each row must either make an APM or be reported, never both or neither.
        const bool reported = std::any_of(refused.begin(), refused.end(), [&](const auto &e) {
            return e.path == std::string("North@") + c.name && e.text == "APM Address out of range" &&
                   e.response == "<System>";
        });
        EXPECT_EQ(reported, !c.made);
    }
    EXPECT_EQ(rig.net->ApmAtDoor(98), rig.net->FindApm("Dual98"));
    // Three of the eight rows are good: addresses 1, 99 and the dual door at 97, which fills one
    // list row though it answers for two doors.
    EXPECT_EQ(rig.net->apmList().size(), 3);
}

// Slots run from 0 to 399. Addresses 0 and 399 sit on the two ends and are kept, while 400 and -1
// lie one step outside and are left out.
TEST(NetworkMends, PointsWithoutASlotOrADetailRowAreLeftOutWithANotice) {
    NetworkRig rig;
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.addPoint("Tamper", "Lobby", "0", "Input");
    rig.addPoint("Relay 99", "Lobby", "399", "Output");
    rig.addPoint("Relay 100", "Lobby", "400", "Output");
    rig.addPoint("Minus", "Lobby", "-1", "Input");
    // Address 21 is within range; the last argument leaves out the detail row, and that alone
    // keeps this point from being made.
    rig.addPoint("Back Door", "Lobby", "21", "Access", false);
    // Address 310 would fit as well, so the notice for this row comes from its type.
    rig.addPoint("Siren", "Lobby", "310", "Relay");
    rig.panels->addPanel(5);
    rig.makeNetwork();
    ASSERT_TRUE(rig.startUp());
    const IOApm *apm = rig.net->ApmAt(5);
    EXPECT_EQ(apm->OwnedPointCount(), 2u);
    EXPECT_NE(apm->OwnedPoint(0), nullptr);
    EXPECT_NE(apm->OwnedPoint(399), nullptr);
    EXPECT_EQ(apm->PointAt(399), apm->OwnedPoint(399));
    // The notices are compared as a whole list, so an extra box fails the test too. They come in
    // order of point name (Back Door, Minus, Relay 100, Siren), not in the order the rows were
    // added.
    std::vector<std::string> notices;
    for (const auto &box : rig.boxes.boxes) {
        EXPECT_EQ(box.caption, "APM Initialization Error");
        notices.push_back(box.text);
    }
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "Access Point Back Door @Lobby Not Found. Run Convert.",
                           "Point Minus @Lobby Address -1 Out Of Range (0-399).",
                           "Point Relay 100 @Lobby Address 400 Out Of Range (0-399).",
                           "Unknown Point Type",
                       }));
}

TEST(NetworkMends, ALineHoldingAControlByteIsNotQueuedAndIsReported) {
    NetworkRig rig;
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.panels->addPanel(5);
    rig.makeNetwork();
    ASSERT_TRUE(rig.startUp());
    IOApm *apm = rig.net->ApmAt(5);
    // The line with the zero byte is given its length of 10, because a plain literal would end at
    // the seventh character and hold no control byte at all. Each expected text shows the byte by
    // name in its place, so the report can be read and still tells where the byte stood.
    const struct {
        std::string line, shown;
    } cases[] = {
        {"O 05-1\rN", "O 05-1<CR>N"},
        {"S 05-017\x03Y 05", "S 05-017<ETX>Y 05"},
        {std::string("U 05-12\0;A", 10), "U 05-12<NUL>;A"},
        {"Z 05-A;\t08:00", "Z 05-A;<TAB>08:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // A queued command gets a number other than 0, so 0 says that nothing was put in the
        // queue.
        EXPECT_EQ(apm->QueueCommand(c.line), 0u);
        const auto reported = rig.publisher.withCode(IOApm::kInvalidCommand);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back().text, c.shown);
        EXPECT_EQ(reported.back().path, "North@Lobby");
    }
    // One report for each of the four lines, none of them doubled.
    EXPECT_EQ(rig.publisher.count(IOApm::kInvalidCommand), 4);
    EXPECT_NE(apm->QueueCommand("S 05-017"), 0u) << "a plain line still goes";
    ASSERT_TRUE(rig.runUntil([&] { return rig.sent("S 05-017"); }));
    // Looks at everything the panels received, start-up included, so a refused line that was
    // reported but sent all the same would be found here.
    for (const std::string &text : rig.commands())
        EXPECT_EQ(text.find_first_of("\r\x03\t"), std::string::npos) << text;
}

// The parameter is the kind of line, so the same test runs once over the pseudo-terminal and once
// over TCP.
class SerialEcho : public ::testing::TestWithParam<Link> {};

TEST_P(SerialEcho, AnEchoTheCharacterFilterChangedStillMatchesItsCommand) {
    NetworkRig rig({.link = GetParam()});
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    rig.panels->addPanel(5);
    rig.makeNetwork();
    ASSERT_TRUE(rig.startUp());
    OutcomeLog log;
    // The first and last texts differ only in case, so each outcome is looked up by the number its
    // own command was given and not by its text.
    const std::vector<std::string> texts{"G 05-L:pass", "R 05-x=y_z", "G 05-L:PASS"};
    std::vector<std::uint32_t> numbers;
    for (const std::string &text : texts)
        numbers.push_back(rig.net->Queue(text, log.callback()));
    // Outcomes arrive through the callback during later ticks; all three must be in before any is
    // looked up.
    ASSERT_TRUE(rig.runUntil([&] { return log.outcomes.size() == texts.size(); }));
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(log.stateOf(numbers[i]), PACKET_ACCEPTED) << texts[i];
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialEcho, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

// An APM that counts how deep its points are being made.
class DepthApm : public IOApm {
public:
    using IOApm::IOApm;
    // A second call made while the first is still on the stack raises the depth to 2, and the
    // deepest value keeps that after both have returned. The call count covers the other case,
    // points made twice one after the other, which the depth would miss.
    void CreatePoints(bool flag) override {
        ++depth;
        deepest = std::max(deepest, depth);
        ++calls;
        IOApm::CreatePoints(flag);
        --depth;
    }
    // Static, because the factory makes the object and the test reads the totals without a handle
    // to it.
    static inline int depth = 0, deepest = 0, calls = 0;
};

TEST(NetworkMends, ABoxRaisedInATickLetsNoFurtherTickMakeThePointsAgain) {
    // Has to come before the start-up, when the factory is asked for the APM; passing null further
    // down takes the replacement out again, so other tests don't get this class.
    RegisterApmClass(ApmClass::Apm4420, [](IONetwork &network, const std::string &name) {
        return std::make_unique<DepthApm>(network, name, false);
    });
    NetworkRig rig;
    rig.addNetwork({});
    rig.addApm({.name = "Lobby", .address = 5});
    // A point without its detail row is what raises the box while the points are being made.
    rig.addPoint("Back Door", "Lobby", "21", "Access", false);
    rig.panels->addPanel(5);
    rig.makeNetwork();
    // The box's own event loop keeps the server's timer going, as a modal box would.
    int nestedTicks = 0;
    // Each box runs four ticks before it is answered, all of them inside the CreatePoints call
    // that raised it. A tick that began the same work again would show as a depth of 2.
    const auto previous = ui::setMessageBoxHook([&](const ui::BoxRequest &) {
        for (int i = 0; i < 4; ++i, ++nestedTicks)
            rig.tick();
        return ui::AnswerOk;
    });
    ASSERT_TRUE(rig.startUp());
    // The hook refers to this test's rig and counter, so it must be gone before they are.
    ui::setMessageBoxHook(previous);
    RegisterApmClass(ApmClass::Apm4420, nullptr);
    // Without this the depth check could pass merely because no box was ever raised.
    EXPECT_GT(nestedTicks, 0);
    EXPECT_EQ(DepthApm::deepest, 1);
    EXPECT_EQ(DepthApm::calls, 1);
    EXPECT_EQ(rig.net->ApmAt(5)->status(), "Running");
}

} // namespace
} // namespace orvessa::test
