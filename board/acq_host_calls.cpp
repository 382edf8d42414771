/*
 * Wraps the host's image, row, subsampling and file operations in typed functions that can be
 * called whether or not the host provides them. Each wrapper asks its shared HostEntry for the
 * function pointer, which is looked up by name and then kept, and turns a missing one into its own
 * failure value. For pixels, a caller opens row access on an image, fetches rows through it,
 * closes it and then reports the change. File calls pass one descriptor from creation through the
 * rows to closing.
 */
#include "board/acq_host_calls.h"

#include <dlfcn.h>

namespace orvessa::acq::hostcalls {

namespace {

using namespace orvessa::host;

// One operation of a host library, found by its ordinal's symbol in the process.
template <typename Call> class HostEntry {
public:
    // Only the symbol's name is made here, while the static entries are set up; the search waits
    // for get().
    HostEntry(const char *library, int ordinal) : symbol_(ordinalSymbol(library, ordinal)) {}
    Call get() {
        // A null result is not remembered, so a host library loaded after a failed search can
        // still be found by a later call.
        if (!call_)
            call_ = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, symbol_.c_str()));
        return call_;
    }

private:
    std::string symbol_;
    Call call_ = nullptr;
};

HostEntry<CreateImageCall> createEntry{kImagingLibrary, kCreateImage};
HostEntry<DeleteImageCall> deleteEntry{kImagingLibrary, kDeleteImage};
HostEntry<OpenRowsCall> openRowsEntry{kImagingLibrary, kOpenRows};
HostEntry<CloseRowsCall> closeRowsEntry{kImagingLibrary, kCloseRows};
HostEntry<ImageInfoCall> infoEntry{kImagingLibrary, kImageInfo};
HostEntry<RowPointerCall> rowEntry{kImagingLibrary, kRowPointer};
HostEntry<SubsampleCall> subsampleEntry{kTransformLibrary, kSubsample};
HostEntry<CreateFileCall> createFileEntry{kFileFormatLibrary, kCreateFile};
HostEntry<WriteRowsCall> writeRowsEntry{kFileFormatLibrary, kWriteRows};
HostEntry<CloseFileCall> closeFileEntry{kFileFormatLibrary, kCloseFile};

constexpr int kReadWrite = 2;
constexpr int kFailed = -1;

} // namespace

int createImage(int width, int height, int imageClass) {
    const auto call = createEntry.get();
    return call ? call(width, height, imageClass, 0) : kFailed;
}

void deleteImage(int image) {
    if (const auto call = deleteEntry.get())
        call(image);
}

RowAccess openRows(int image) {
    const auto call = openRowsEntry.get();
    return call ? call(image, kReadWrite, 0) : 0;
}

void closeRows(RowAccess access) {
    if (const auto call = closeRowsEntry.get())
        call(access);
}

std::uint8_t *rowPointer(RowAccess access, int row) {
    const auto call = rowEntry.get();
    return call ? static_cast<std::uint8_t *>(call(access, row)) : nullptr;
}

bool imageSize(int image, int &width, int &height) {
    const auto call = infoEntry.get();
    // The size query fills two 16-bit values, width first. On failure the caller's width and
    // height stay as they were.
    std::int16_t size[2] = {};
    if (!call || call(image, kInfoSize, 0, 0, size) != 0)
        return false;
    width = size[0];
    height = size[1];
    return true;
}

std::optional<int> imageClass(int image) {
    const auto call = infoEntry.get();
    // The class comes back as 32 bits through the same untyped pointer, so the buffer's type has
    // to match the query code.
    std::int32_t value = 0;
    if (!call || call(image, kInfoClass, 0, 0, &value) != 0)
        return std::nullopt;
    return value;
}

void imageChanged(int image) {
    if (const auto call = infoEntry.get())
        call(image, kInfoChanged, 1, 0, nullptr);
}

bool subsample(std::uint8_t *target, const std::uint8_t *source, int count, int step) {
    const auto call = subsampleEntry.get();
    return call && call(target, source, count, step) == 0;
}

int createFile(FileDescriptor &descriptor, const std::string &name) {
    const auto call = createFileEntry.get();
    return call ? call(&descriptor, name.c_str(), 1) : kFailed;
}

int writeRow(FileDescriptor &descriptor, const std::uint8_t *row) {
    const auto call = writeRowsEntry.get();
    return call ? call(&descriptor, row, 1) : kFailed;
}

int closeFile(FileDescriptor &descriptor) {
    const auto call = closeFileEntry.get();
    return call ? call(&descriptor) : kFailed;
}

} // namespace orvessa::acq::hostcalls
