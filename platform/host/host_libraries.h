#pragma once
// The host's side of its libraries: what the host application (here the test harness) sees of
// the images its plug-ins made and the files they wrote, and the faults a test can set.
#include "platform/host/host_export.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvessa::host {

// Countdowns: after this many successes the next call fails (and every later one); -1 never.
struct Faults {
    int creationsBeforeRefusal = -1; // imaging 50
    int rowAccessesBeforeRefusal = -1; // imaging 52
    int rowWritesBeforeFailure = -1; // file format 4
};
HOST_EXPORT void setFaults(const Faults &faults);

// Forgets every image, row access, open file and fault.
HOST_EXPORT void resetHost();

struct ImageFacts {
    int width = 0;
    int height = 0;
    int imageClass = 0;
    int flags = 0;         // the class argument's bits above the class (0x4000, ...)
    int changeNotices = 0; // how often a plug-in said the pixels changed
};
HOST_EXPORT std::optional<ImageFacts> imageFacts(int image);
// A copy of one row's bytes; empty for an unknown image or row.
HOST_EXPORT std::vector<std::uint8_t> imageRow(int image, int row);
// An image as a picture: grey and colour as they are, wider values by their top 8 bits.
HOST_EXPORT QImage imagePicture(int image);

// The host's own image calls (the same as the ordinals the plug-ins call).
HOST_EXPORT int newImage(int width, int height, int imageClass);
HOST_EXPORT bool deleteImage(int image);

// What is held now, to see that nothing was left behind.
HOST_EXPORT int imageCount();
HOST_EXPORT int rowAccessCount();
HOST_EXPORT int openFileCount();

} // namespace orvessa::host
