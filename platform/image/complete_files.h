#pragma once
// Qt's BMP, JPEG and GIF readers fill in whatever a cut-off file lacks and report success, so a
// truncated file would show as a picture with a grey or black remainder. These checks find the
// end a complete file of each format must reach; a file short of it counts as unreadable.
#include <cstdint>
#include <span>

namespace orvessa::image {

// An uncompressed BMP holds every row its header promises; a compressed one the data size
// its header gives.
bool bmpComplete(std::span<const std::uint8_t> file);
// The end-of-image marker follows the last scan.
bool jpegComplete(std::span<const std::uint8_t> file);
// The first picture's data blocks are all present.
bool gifComplete(std::span<const std::uint8_t> file);

} // namespace orvessa::image
