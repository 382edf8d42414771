/*
 * Gathers what the ZOG program needs by number, its strings, dialogs and About bitmap, and
 * registers it in one call. The menu takes another way: ZogMenu returns it by value, and main
 * passes it on to RunZog after the registration.
 */
#pragma once
// ZOG's string table, menu 101, dialogs and bitmap 106.
#include "board/zog_dialogs.h"
#include "platform/resources/resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/frame.h"
#include "programs/ZOG/zog_dialog_resources.h"

#include <vector>

namespace orvessa::zog {

// Entries are keyed by the number written in them, not by position, so the gap at 3 is harmless
// and must not be closed by renumbering.
inline constexpr res::StringEntry kZogStrings[] = {
    {1, "Error registering window class"},
    {2, "Window creation failed!"},
    {4, "You must select a Sparvel VGA compatible 32K, 64K, or 16 million color driver.  Win95 and WinNT users "
        "should select a Tseng W32 True Color or High Color display driver."},
    {5, "You must select a Sparvel VGA compatible 256, 32K, 64K, or 16 million color driver.  Win95 and WinNT users "
        "should select a Tseng W32 256 color, True Color or High Color display driver."},
    {6, "You must select a Sparvel VGA compatible 256 color display driver for Sparvel Wendrel.  Win95 and WinNT "
        "users should select a Tseng W32 256 color display driver."},
};

inline void RegisterZogResources() {
    // The initialiser of a local static runs once, even with several threads, so a repeated call
    // registers nothing again.
    static const bool registered = [] {
        res::registerStrings(kZogStrings);
        RegisterZogDialogs();
        ui::registerBitmap(106, &DrawAboutBitmap);
        return true;
    }();
    (void)registered;
}

// Menu 101: four popups, then the grab item at position 4.
inline std::vector<ui::MenuItem> ZogMenu() {
    // An empty {} makes a separator; popups carry command 0 and hold their commands as children.
    return {
        {0, "&File",
         {{4027, "Sa&ve Settings"},
          {},
          {4021, "&Save Image..."},
          {4022, "&Load Image..."},
          {4023, "Series &File..."},
          {},
          {4024, "P&rint Setup..."},
          {4025, "&Print..."},
          {},
          {4020, "&About..."},
          {},
          {4026, "E&xit"}}},
        {0, "&Edit", {{4130, "&Copy"}}},
        {0, "&Setup",
         {{4001, "&Video..."}, {4002, "&Grab..."}, {}, {4120, "&Configuration..."}, {4121, "Advanced Configuration..."}}},
        {0, "&Tools", {{4140, "Set &Key..."}, {4150, "C&lear Key"}, {4155, "&Blend Key"}, {4160, "&Reverse Image"}}},
        {4010, "&Grab"},
    };
}

} // namespace orvessa::zog
