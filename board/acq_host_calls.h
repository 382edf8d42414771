#pragma once
// The host's library operations as the plug-in calls them. Each ordinal is looked up in the
// process that loaded the plug-in at its first use (and again while it is missing); the plug-in
// links none of the host's code. A missing operation fails its call: no image, no access, no row,
// no file.
#include "platform/host/host_ordinals.h"

#include <optional>

namespace orvessa::acq::hostcalls {

// Negative when no image was made.
int createImage(int width, int height, int imageClass);
void deleteImage(int image);
// 0 when refused.
host::RowAccess openRows(int image);
void closeRows(host::RowAccess access);
// Null when refused.
std::uint8_t *rowPointer(host::RowAccess access, int row);
bool imageSize(int image, int &width, int &height);
// The class the host says an image has, when it says one.
std::optional<int> imageClass(int image);
void imageChanged(int image);

bool subsample(std::uint8_t *target, const std::uint8_t *source, int count, int step);

// 0 success.
int createFile(host::FileDescriptor &descriptor, const std::string &name);
int writeRow(host::FileDescriptor &descriptor, const std::uint8_t *row);
int closeFile(host::FileDescriptor &descriptor);

} // namespace orvessa::acq::hostcalls
