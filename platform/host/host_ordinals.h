#pragma once
// The host's library operations the acquisition plug-ins call, by library and ordinal. The host
// process exports each as the symbol "<library>_<ordinal>" (TORIMG32_50, ...), so a plug-in finds
// it in the process it was loaded into without linking the host's code. Header only: a plug-in
// includes it for the types and names and links nothing of the host.
#include <cstdint>
#include <string>

namespace orvessa::host {

inline constexpr const char *kImagingLibrary = "TORIMG32";
inline constexpr const char *kTransformLibrary = "TORXFM32";
inline constexpr const char *kFileFormatLibrary = "TORFFL32";

inline std::string ordinalSymbol(const char *library, int ordinal) {
    return std::string(library) + "_" + std::to_string(ordinal);
}

// An open row access of an image; 0 is none.
using RowAccess = std::intptr_t;

// Imaging library.
inline constexpr int kCreateImage = 50; // (width, height, class, 0): the image, negative on failure; zero-filled
inline constexpr int kDeleteImage = 51; // (image)
inline constexpr int kOpenRows = 52;    // (image, 2, 0): a row access, 0 on failure
inline constexpr int kCloseRows = 53;   // (access)
inline constexpr int kImageInfo = 55;   // (image, code, a, b, info): 0 when answered
inline constexpr int kRowPointer = 57;  // (access, row): the row's pixels, null on failure
using CreateImageCall = std::int32_t (*)(std::int32_t width, std::int32_t height, std::int32_t imageClass,
                                         std::int32_t reserved);
using DeleteImageCall = std::int32_t (*)(std::int32_t image);
using OpenRowsCall = RowAccess (*)(std::int32_t image, std::int32_t mode, std::int32_t reserved);
using CloseRowsCall = std::int32_t (*)(RowAccess access);
using ImageInfoCall = std::int32_t (*)(std::int32_t image, std::int32_t code, std::int32_t a, std::int32_t b,
                                       void *info);
using RowPointerCall = void *(*)(RowAccess access, std::int32_t row);

// Image classes: bytes per pixel 1, 3, 2, 4 and 2.
inline constexpr int kClassGrey8 = 1;
inline constexpr int kClassColour24 = 3;
inline constexpr int kClassTwelveBit = 4;
inline constexpr int kClassValue32 = 5;
inline constexpr int kClassValue16 = 6;

// Info codes: 17 fills two 16-bit values, width and height; 24 tells the host an image's pixels
// changed; kInfoClass is ours: it fills one 32-bit value with the image's class (flags left out).
inline constexpr int kInfoSize = 17;
inline constexpr int kInfoChanged = 24;
inline constexpr int kInfoClass = 0x4F52;

// Transform library.
inline constexpr int kSubsample = 14; // (target, source, count, step): count bytes, every step-th
using SubsampleCall = std::int32_t (*)(void *target, const void *source, std::int32_t count, std::int32_t step);

// File-format library: a file described by a descriptor, written a row at a time. Only the TIFF
// module "TORTIF32.DLL" is known. 0 is success for each call.
struct FileDescriptor {
    const char *module = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samplesPerPixel = 0; // 1 grey or 3 red, green, blue
    std::int32_t bitsPerSample = 0;   // 8
    std::int32_t planarConfiguration = 1; // the samples of a pixel side by side
};
inline constexpr int kCreateFile = 1; // (descriptor, name, 1)
inline constexpr int kWriteRows = 4;  // (descriptor, rows, count)
inline constexpr int kCloseFile = 2;  // (descriptor)
using CreateFileCall = std::int32_t (*)(FileDescriptor *descriptor, const char *name, std::int32_t mode);
using WriteRowsCall = std::int32_t (*)(FileDescriptor *descriptor, const void *rows, std::int32_t count);
using CloseFileCall = std::int32_t (*)(FileDescriptor *descriptor);

} // namespace orvessa::host
