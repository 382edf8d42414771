// The MCI layer on its own: drivers' command tables read from their binary layout (damaged ones
// refused), window handles, and notifications outside a command.
#include "platform/mci/mci.h"
#include "platform/mci/mci_driver.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace orvessa::mci {
namespace {

using T = ItemType;

// Keeps the entries in the order given, so a test can spell out a badly nested table as easily as
// a sound one.
std::vector<std::uint8_t> bytes(std::initializer_list<TableEntry> entries) {
    return encodeCommandTable(std::vector<TableEntry>(entries));
}

TEST(MciCommandTable, AWellFormedTableLoadsAndFreesOnce) {
    // The order is part of the format: the return entry comes directly after its command, a
    // constant's values stand between Constant and EndConstant, and each command is ended before
    // the list is.
    const auto table = bytes({{u"jump", 0x900, T::Command},
                              {u"", static_cast<std::uint32_t>(T::Integer), T::Return},
                              {u"notify", kNotifyFlag, T::Flag},
                              {u"how", 0x100, T::Constant},
                              {u"high", 1, T::ConstantValue},
                              {u"", 0, T::EndConstant},
                              {u"", 0, T::EndCommand},
                              {u"", 0, T::EndCommandList}});
    // An identifier of 0 means that the table was refused.
    const unsigned id = loadCommandTable(table);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(freeCommandTable(id));
    // The identifier is spent after the first call, so freeing it again must report failure.
    EXPECT_FALSE(freeCommandTable(id));
}

TEST(MciCommandTable, ADamagedTableIsRefused) {
    // The smallest sound table; the two cut cases take their bytes from it, so only the missing
    // end can be the reason for their refusal.
    const std::vector<std::uint8_t> whole = bytes({{u"jump", 0x900, T::Command},
                                                   {u"", 0, T::EndCommand},
                                                   {u"", 0, T::EndCommandList}});
    struct Case {
        const char *name;
        std::vector<std::uint8_t> data;
    };
    // Apart from the empty and cut data, each case is written out entry by entry around one broken
    // rule. "A constant not ended", for example, closes its command properly but leaves out
    // EndConstant. The unknown type needs a cast, because 99 has no name in ItemType.
    const Case cases[] = {
        {"empty", {}},
        {"cut inside a keyword", {whole.begin(), whole.begin() + 4}},
        {"cut inside an entry", {whole.begin(), whole.begin() + 13}},
        {"no end of the list", bytes({{u"jump", 0x900, T::Command}, {u"", 0, T::EndCommand}})},
        {"an item outside a command", bytes({{u"notify", 1, T::Flag}, {u"", 0, T::EndCommandList}})},
        {"a command inside a command",
         bytes({{u"a", 1, T::Command}, {u"b", 2, T::Command}, {u"", 0, T::EndCommand}, {u"", 0, T::EndCommandList}})},
        {"an end without a command", bytes({{u"", 0, T::EndCommand}, {u"", 0, T::EndCommandList}})},
        {"a list end inside a command", bytes({{u"a", 1, T::Command}, {u"", 0, T::EndCommandList}})},
        {"a constant's value outside a constant",
         bytes({{u"a", 1, T::Command}, {u"x", 1, T::ConstantValue}, {u"", 0, T::EndCommand},
                {u"", 0, T::EndCommandList}})},
        {"a constant not ended",
         bytes({{u"a", 1, T::Command}, {u"c", 1, T::Constant}, {u"", 0, T::EndCommand}, {u"", 0, T::EndCommandList}})},
        {"a return after an item",
         bytes({{u"a", 1, T::Command}, {u"notify", 1, T::Flag}, {u"", 5, T::Return}, {u"", 0, T::EndCommand},
                {u"", 0, T::EndCommandList}})},
        {"a return of a flag",
         bytes({{u"a", 1, T::Command}, {u"", 4, T::Return}, {u"", 0, T::EndCommand}, {u"", 0, T::EndCommandList}})},
        {"an unknown type",
         bytes({{u"a", 1, T::Command}, {u"x", 1, static_cast<T>(99)}, {u"", 0, T::EndCommand},
                {u"", 0, T::EndCommandList}})},
        {"a keyword that is not ASCII",
         bytes({{u"s\u00e4t", 1, T::Command}, {u"", 0, T::EndCommand}, {u"", 0, T::EndCommandList}})},
    };
    // The table's name goes into the message, since each refusal looks the same: 0.
    for (const Case &c : cases)
        EXPECT_EQ(loadCommandTable(c.data), 0u) << c.name;
}

TEST(MciWindows, AHandleNamesItsWindowWhileTheWindowLives) {
    // Held by pointer so that the window can be destroyed in the middle of the test while its
    // handle is kept.
    auto window = std::make_unique<QWidget>();
    QWidget other;
    const Field handle = windowHandle(window.get());
    EXPECT_NE(handle, 0);
    // Asking again must not hand out a second handle, or comparing handles would no longer tell
    // whether two windows are the same.
    EXPECT_EQ(windowHandle(window.get()), handle);
    EXPECT_NE(windowHandle(&other), handle);
    EXPECT_EQ(windowFromHandle(handle), window.get());
    window.reset();
    // A handle may outlive its window; it then resolves to null instead of a dangling pointer.
    EXPECT_EQ(windowFromHandle(handle), nullptr);
    EXPECT_EQ(windowFromHandle(0), nullptr);
    EXPECT_EQ(windowFromHandle(123456789), nullptr);
    // No window and handle 0 stand for each other in both directions.
    EXPECT_EQ(windowHandle(nullptr), 0);
}

TEST(MciNotify, ANoticeOutsideACommandArrivesAtOnceAndOnlyAtALiveTarget) {
    // Declared before the target because the target's callback writes to it by reference.
    std::vector<unsigned> devices;
    // Carries the handle out of the block, where the target that owned it no longer exists.
    Field gone = 0;
    {
        NotifyTarget target([&](unsigned device, NotifyStatus) { devices.push_back(device); });
        // Of the three notices only this one is heard: device 4 goes to handle 0 and device 5 to a
        // target already destroyed. The list must therefore hold just 3.
        notifyCaller(target.handle(), 3, NotifyStatus::Successful);
        notifyCaller(0, 4, NotifyStatus::Successful);
        gone = target.handle();
    }
    notifyCaller(gone, 5, NotifyStatus::Failure);
    EXPECT_EQ(devices, std::vector<unsigned>{3});
}

TEST(MciErrors, TheLayersOwnAndTheDriversNumbersHaveTexts) {
    EXPECT_EQ(errorText(kErrorNoWindow), "no display window");
    EXPECT_EQ(errorText(kErrorUnknownDevice), "no such device is open");
    EXPECT_EQ(errorText(kErrorShortRectangle), "a rectangle takes four numbers");
    // A number without a text of its own falls back to a general one that contains the number, so
    // the caller can still look it up.
    EXPECT_EQ(errorText(1), "driver error 1");
}

} // namespace
} // namespace orvessa::mci
