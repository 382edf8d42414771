// The layer and a driver: the driver messages around devices' lives and configurations, device
// identifiers, the fields of a command's block, what a failed open sends, and answers as text.
#include "platform/mci/mci.h"
#include "tests/support/temp_site.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace orvessa::mci {
namespace {

// Gives each test its own SYSTEM.INI with one device, "recorder", whose driver writes down what it
// is sent. Tests compare that record as text, so the order of the driver messages counts as much
// as their content.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORVESSA_MCI_DRIVERS", RECORDING_DRIVER_DIR, 1);
        // The spaces before "fast" are dropped but the two between the words are kept: the driver
        // is expected to receive "fast  loud".
        test::writeFile(site.root() / "SYSTEM.INI", "[mci]\nrecorder=MCIRECORD.so  fast  loud\n");
    }
    void TearDown() override {
        // Closes devices that a test left open, so that the next one starts again with identifier
        // 1 and a driver that has to be loaded.
        closeAllDevices();
        unsetenv("ORVESSA_MCI_DRIVERS");
    }
    // What the driver was sent since the last look ("" before it was ever loaded).
    static std::string messages() {
        // RTLD_NOLOAD finds the library only if it is already in the process, so looking at the
        // record never loads the driver by itself.
        void *driver = dlopen(RECORDING_DRIVER, RTLD_NOW | RTLD_NOLOAD);
        if (!driver)
            return "";
        auto take = reinterpret_cast<const char *(*)()>(dlsym(driver, "TakeRecordedMessages"));
        // Taking the record also empties it, and the text is copied before the library reference
        // is given back.
        const std::string out = take ? take() : "";
        dlclose(driver);
        return out;
    }
    // For commands that must succeed; tests that expect an error call sendString themselves.
    static std::string send(const std::string &command) {
        std::string answer;
        const int error = sendString(command, &answer);
        EXPECT_EQ(error, 0) << command << ": " << errorText(error);
        return answer;
    }

    test::TempSite site;
};

TEST_F(ProtocolTest, TheDriverIsLoadedForItsFirstDeviceAndFreedAfterItsLast) {
    // Throws away what earlier tests left in the record, as the library can stay in the process
    // after the driver is freed.
    messages();
    EXPECT_EQ(send("open recorder alias a"), "1");
    EXPECT_EQ(messages(), "load\nenable\nopen 1 params fast  loud\nopen command 1 alias a\n");
    EXPECT_EQ(send("open recorder alias b"), "2");
    EXPECT_EQ(messages(), "open 2 params fast  loud\nopen command 2 alias b\n");
    send("close a");
    // The close command comes before the driver's own close, and while b is open neither disable
    // nor free may follow.
    EXPECT_EQ(messages(), "close command 1\nclose 1\n");
    send("close b");
    EXPECT_EQ(messages(), "close command 2\nclose 2\ndisable\nfree\n");
}

TEST_F(ProtocolTest, DeviceIdentifiersAreTheLowestFree) {
    EXPECT_EQ(send("open recorder alias a"), "1");
    EXPECT_EQ(send("open recorder alias b"), "2");
    EXPECT_EQ(send("open recorder alias c"), "3");
    send("close b");
    // Identifier 2 became free when b closed, so it is taken before 4.
    EXPECT_EQ(send("open recorder alias d"), "2");
    EXPECT_EQ(send("open recorder"), "4") << "the alias is the device's name";
    EXPECT_EQ(deviceIdOf("RECORDER"), 4u);
}

TEST_F(ProtocolTest, AnOpenTheDriverFailsIsClosedWithoutACloseCommand) {
    // Holds identifier 1 and keeps the driver loaded, so the record of the failed open has no load
    // or free in it.
    send("open recorder alias keep");
    messages();
    EXPECT_EQ(sendString("open recorder alias refuse"), kErrorOutOfRange);
    // The driver had accepted device 2 before it refused the open command, so it gets the plain
    // close but no "close command 2".
    EXPECT_EQ(messages(), "open 2 params fast  loud\nopen command 2 alias refuse\nclose 2\n");
    EXPECT_EQ(deviceIdOf("refuse"), 0u);
    EXPECT_EQ(send("open recorder alias next"), "2");
}

TEST_F(ProtocolTest, AConfigurationOpensTheDriverWithoutADevice) {
    Field answer = 0;
    messages();
    EXPECT_EQ(configureDevice("recorder", 0, &answer), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(messages(),
              "load\nenable\nopen for configuration\nquery configure\nconfigure 1 parent 0\nclose 1\ndisable\nfree\n");
    send("open recorder alias a");
    messages();
    // Device a is open now, yet the record again says 1 where the lowest free identifier would be
    // 2: a configuration takes no device identifier.
    EXPECT_EQ(configureDevice("recorder", 0, &answer), 0);
    EXPECT_EQ(messages(), "open for configuration\nquery configure\nconfigure 1 parent 0\nclose 1\n")
        << "loaded already: no load, and no free while a device is open";
}

TEST_F(ProtocolTest, ABlockHoldsTheCallbackThenTheItemsInTableOrder) {
    send("open recorder alias a");
    messages();
    EXPECT_EQ(send("jump a count 7 text \"two words\" at 1 2 3 4 how low"), "7");
    // 3840 is 0x100 + 0x200 + 0x400 + 0x800, one flag for each item given. The command names count
    // first and how last, but the block holds the callback 0, how as 2 for "low", the rectangle,
    // the text and then the count 7.
    EXPECT_EQ(messages(), "jump 1 flags 3840 fields 0 2 1 2 3 4 two words 7\n");
    EXPECT_EQ(send("jump a how 9"), "0");
    // Items not given stay zero and their flags unset; how also takes a plain number in place of a
    // named value.
    EXPECT_EQ(messages(), "jump 1 flags 256 fields 0 9 0 0 0 0 - 0\n");
    EXPECT_EQ(sendString("jump a fail 296"), 296);
    EXPECT_EQ(sendString("hop a"), kErrorUnrecognizedCommand);
    messages();
    Field block[10] = {};
    EXPECT_EQ(sendCommand(1, 0x955, 0, block), kErrorUnrecognizedCommand);
    // 2389 is 0x955, a number that the driver records although it does not know it.
    EXPECT_EQ(messages(), "command 2389\n") << "a direct send reaches the driver as it is";
}

// The notice comes once the command has answered, so a callback may even close the device whose
// table the command was read from.
TEST_F(ProtocolTest, ACallbackHearsAfterTheAnswerAndMayCloseTheDevice) {
    send("open recorder alias a");
    std::vector<std::string> seen;
    // The callback runs a command of its own while the outer sendString has not yet returned.
    NotifyTarget target([&](unsigned device, NotifyStatus status) {
        seen.push_back("notice " + std::to_string(device) + (status == NotifyStatus::Successful ? " ok" : " failed"));
        seen.push_back("close " + std::to_string(sendString("close a")));
    });
    std::string answer;
    EXPECT_EQ(sendString("jump a count 5 notify", &answer, 256, target.handle()), 0);
    EXPECT_EQ(answer, "5");
    EXPECT_EQ(seen, (std::vector<std::string>{"notice 1 ok", "close 0"}));
    EXPECT_EQ(deviceIdOf("a"), 0u);
    // Closing the only device inside the callback also freed the driver.
    EXPECT_NE(messages().find("disable\nfree\n"), std::string::npos);
}

TEST_F(ProtocolTest, TheLayersOwnCommandsReachTheDriverOfEveryDevice) {
    send("open recorder alias a");
    messages();
    for (const char *command : {"info a product", "capability a can play", "freeze a", "unfreeze a at 1 2 3 4"})
        EXPECT_EQ(sendString(command), kErrorUnrecognizedCommand) << command;
    // A word the layer does not know gives the same error, so only these numbers prove that the
    // commands were understood and that the driver itself refused them.
    EXPECT_EQ(messages(), "command 2058\ncommand 2059\ncommand 2116\ncommand 2117\n");
}

} // namespace
} // namespace orvessa::mci
