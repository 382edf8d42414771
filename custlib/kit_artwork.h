#pragma once
// The kit's pictures, painted by code: the About box picture and icon, the splash picture
// and the tool bar glyphs of the common commands. Registered once; a program that registers
// its own picture under the same number first keeps its own.
namespace orvessa {

constexpr int BitmapAboutPicture = 1890;
constexpr int BitmapSplash = 850;
constexpr const char *IconAboutBox = "AboutBoxIcon";

// Tool bar glyphs of the kit's commands (20 x 20).
constexpr int GlyphExit = 3900;
constexpr int GlyphAbout = 3901;
constexpr int GlyphHelp = 3902;
constexpr int GlyphCards = 3903;
constexpr int GlyphHardware = 3904;
constexpr int GlyphLogon = 3905;
constexpr int GlyphReports = 3906;

void RegisterKitArtwork();

} // namespace orvessa
