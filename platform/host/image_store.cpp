/*
 * Holds images in memory under numbers and reaches their rows through separately numbered
 * accesses. A caller creates an image, opens an access to it and asks for row pointers. An access
 * stores only the image's number, which is looked up at each request, so it yields null once the
 * image is deleted. Countdown faults can make creating and opening fail.
 */
#include "platform/host/image_store.h"

namespace orvessa::host {

namespace {
constexpr int kLargestSide = 16384;
constexpr int kClassMask = 0xFF;
} // namespace

int classBytes(int imageClass) {
    switch (imageClass) {
    case kClassGrey8: return 1;
    case kClassColour24: return 3;
    case kClassTwelveBit: return 2;
    case kClassValue32: return 4;
    case kClassValue16: return 2;
    default: return 0;
    }
}

// Starting at 2, two calls pass (2 to 1, 1 to 0) and the third fails; the value then stays 0.
bool faultDue(int &beforeFailure) {
    if (beforeFailure < 0)
        return false;
    if (beforeFailure == 0)
        return true;
    --beforeFailure;
    return false;
}

ImageStore &ImageStore::get() {
    static ImageStore store;
    return store;
}

int ImageStore::create(int width, int height, int imageClassAndFlags) {
    // The low byte is the class and the rest are flags: 0x4003 gives class 3 and flags 0x4000.
    const int imageClass = imageClassAndFlags & kClassMask;
    const int bytes = classBytes(imageClass);
    if (bytes == 0 || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return -1;
    if (faultDue(faults.creationsBeforeRefusal))
        return -2;
    HostImage image;
    image.facts = {width, height, imageClass, imageClassAndFlags & ~kClassMask, 0};
    // Rows are packed without padding: 5 colour pixels take 15 bytes.
    image.rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
    image.pixels.assign(image.rowBytes * static_cast<std::size_t>(height), 0);
    const int id = nextImage_++;
    images_.emplace(id, std::move(image));
    return id;
}

bool ImageStore::remove(int image) { return images_.erase(image) > 0; }

HostImage *ImageStore::find(int image) {
    const auto it = images_.find(image);
    return it == images_.end() ? nullptr : &it->second;
}

RowAccess ImageStore::openRows(int image) {
    if (!find(image) || faultDue(faults.rowAccessesBeforeRefusal))
        return 0;
    const RowAccess access = nextAccess_++;
    accesses_.emplace(access, image);
    return access;
}

bool ImageStore::closeRows(RowAccess access) { return accesses_.erase(access) > 0; }

// The pointer belongs to the image, so it lasts until the image is removed, not until the access
// is closed.
std::uint8_t *ImageStore::row(RowAccess access, int row) {
    const auto it = accesses_.find(access);
    if (it == accesses_.end())
        return nullptr;
    HostImage *image = find(it->second);
    if (!image || row < 0 || row >= image->facts.height)
        return nullptr;
    return image->pixels.data() + image->rowBytes * static_cast<std::size_t>(row);
}

// The number counters run on, so an old number cannot reach a newer image.
void ImageStore::clear() {
    images_.clear();
    accesses_.clear();
    faults = {};
}

} // namespace orvessa::host
