#pragma once
// Names of the grab application's picture files: the file dialogs' filter list, the extension a
// filter gives a name chosen without one, and the numbered names of a series.
#include "platform/ui/common_dialogs.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa::zog {

// Name and pattern pairs, each "@" ending one; an empty name ends the list.
inline constexpr std::string_view kImageFilterText = "TGA@*.tga@BMP@*.bmp@TIF@*.tif@JPEG@*.jpg@Other@*.*@@@";
std::vector<ui::FileFilter> ParseFilterText(std::string_view text);

// A path whose file name has no extension gets the one of the filter chosen: ".TGA", ".BMP",
// ".TIF", ".JPG" for filters 1 to 4, ".TGA" for "Other" (and any other index).
std::string WithFilterExtension(const std::string &path, int filterIndex);

// Series picture number of a base name: the base split at the last "." of its file name into
// stem and extension, the number between them with at least three digits ("SER.BMP": SER000.BMP,
// ..., SER1000.BMP; "my.pics/SER.BMP": my.pics/SER000.BMP).
std::string SeriesPictureName(const std::string &base, std::uint32_t number);

} // namespace orvessa::zog
