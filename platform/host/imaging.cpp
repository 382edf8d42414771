// The imaging library: its ordinals as the plug-ins call them, and the host's own view of the
// same images.
#include "platform/host/host_export.h"
#include "platform/host/image_store.h"

#include <algorithm>
#include <cstring>

using namespace orvessa::host;

extern "C" {

// Puts C entry points for the plug-ins and C++ functions for the host over one shared ImageStore,
// so an image number handed out on one side works on the other. Pixel access takes three steps:
// open an image's rows, use the RowAccess that comes back to fetch row pointers, then close it.
// Where an exported call reports only success or failure, 0 stands for success and -1 for failure.
HOST_EXPORT std::int32_t TORIMG32_50(std::int32_t width, std::int32_t height, std::int32_t imageClass,
                                     std::int32_t) {
    return ImageStore::get().create(width, height, imageClass);
}

HOST_EXPORT std::int32_t TORIMG32_51(std::int32_t image) { return ImageStore::get().remove(image) ? 0 : -1; }

HOST_EXPORT RowAccess TORIMG32_52(std::int32_t image, std::int32_t, std::int32_t) {
    return ImageStore::get().openRows(image);
}

HOST_EXPORT std::int32_t TORIMG32_53(RowAccess access) { return ImageStore::get().closeRows(access) ? 0 : -1; }

// The image is looked up before the code is read, so an unknown image gives -1 whatever is asked.
// Size and class need a non-null info; the change notice ignores it.
HOST_EXPORT std::int32_t TORIMG32_55(std::int32_t image, std::int32_t code, std::int32_t, std::int32_t,
                                     void *info) {
    HostImage *found = ImageStore::get().find(image);
    if (!found)
        return -1;
    switch (code) {
    case kInfoSize: {
        if (!info)
            return -1;
        // Width first, then height, 16 bits each, so the caller's buffer needs four bytes. The
        // memcpy lets it have any alignment.
        const std::int16_t size[2] = {static_cast<std::int16_t>(found->facts.width),
                                      static_cast<std::int16_t>(found->facts.height)};
        std::memcpy(info, size, sizeof size);
        return 0;
    }
    case kInfoChanged:
        ++found->facts.changeNotices;
        return 0;
    case kInfoClass: {
        if (!info)
            return -1;
        const std::int32_t imageClass = found->facts.imageClass;
        std::memcpy(info, &imageClass, sizeof imageClass);
        return 0;
    }
    default:
        return -1;
    }
}

HOST_EXPORT void *TORIMG32_57(RowAccess access, std::int32_t row) { return ImageStore::get().row(access, row); }

} // extern "C"

namespace orvessa::host {

void setFaults(const Faults &faults) { ImageStore::get().faults = faults; }

std::optional<ImageFacts> imageFacts(int image) {
    if (const HostImage *found = ImageStore::get().find(image))
        return found->facts;
    return std::nullopt;
}

// Copies the row, so the bytes stay valid after the image is deleted. An unknown image or a row
// outside 0 to height - 1 gives an empty vector.
std::vector<std::uint8_t> imageRow(int image, int row) {
    const HostImage *found = ImageStore::get().find(image);
    if (!found || row < 0 || row >= found->facts.height)
        return {};
    const auto *start = found->pixels.data() + found->rowBytes * static_cast<std::size_t>(row);
    return {start, start + found->rowBytes};
}

QImage imagePicture(int image) {
    const HostImage *found = ImageStore::get().find(image);
    if (!found)
        return {};
    const ImageFacts &f = found->facts;
    const auto *pixels = found->pixels.data();
    const auto stride = static_cast<qsizetype>(found->rowBytes);
    // This QImage only borrows the store's pixels; copy() gives the result its own, so it may
    // outlive the image.
    if (f.imageClass == kClassGrey8)
        return QImage(pixels, f.width, f.height, stride, QImage::Format_Grayscale8).copy();
    if (f.imageClass == kClassColour24)
        return QImage(pixels, f.width, f.height, stride, QImage::Format_RGB888).copy();
    // Wider values: their top byte as grey (twelve significant bits for class 4).
    QImage out(f.width, f.height, QImage::Format_Grayscale8);
    const int bytes = classBytes(f.imageClass);
    // Twelve-bit values drop 4 bits, so 4095 becomes 255; a two-byte value of another class drops
    // 8, so 0xABCD becomes 0xAB.
    const int shift = f.imageClass == kClassTwelveBit ? 4 : 8 * bytes - 8;
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t *row = pixels + found->rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < f.width; ++x) {
            std::uint32_t value = 0;
            std::memcpy(&value, row + x * bytes, static_cast<std::size_t>(bytes));
            // A twelve-bit pixel with higher bits set can pass 255 after the shift (0x1000 gives
            // 256), so it is held at white instead of wrapping to black.
            out.scanLine(y)[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(value >> shift, 255));
        }
    }
    return out;
}

int newImage(int width, int height, int imageClass) { return ImageStore::get().create(width, height, imageClass); }

bool deleteImage(int image) { return ImageStore::get().remove(image); }

int imageCount() { return ImageStore::get().images(); }

int rowAccessCount() { return ImageStore::get().accesses(); }

} // namespace orvessa::host
