// The file-format library: TIFF files through the module "TORTIF32.DLL", written a row at a time
// and put in place when closed (under a temporary name beside the file until then, so a file
// that is there is whole). Rows that never came stay black.
#include "platform/host/host_export.h"
#include "platform/host/image_store.h"
#include "platform/paths/paths.h"

#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

using namespace orvessa::host;

namespace {

constexpr const char *kTiffModule = "TORTIF32.DLL";

// All rows stay in memory until the file is closed; nextRow is both the number received and the
// place for the next one.
struct OpenFile {
    std::unique_ptr<QSaveFile> file;
    QImage rows;
    int nextRow = 0;
};

// The descriptor's address identifies the file, so the create, write and close calls must all be
// given the same object.
std::map<const FileDescriptor *, OpenFile> &openFiles() {
    static std::map<const FileDescriptor *, OpenFile> files;
    return files;
}

bool describesTiff(const FileDescriptor *d) {
    return d && d->module && strcasecmp(d->module, kTiffModule) == 0 && d->width > 0 && d->height > 0 &&
           d->width <= 16384 && d->height <= 16384 && (d->samplesPerPixel == 1 || d->samplesPerPixel == 3) &&
           d->bitsPerSample == 8;
}

} // namespace

extern "C" {

HOST_EXPORT std::int32_t TORFFL32_1(FileDescriptor *descriptor, const char *name, std::int32_t) {
    if (descriptor && descriptor->module && strcasecmp(descriptor->module, kTiffModule) != 0)
        std::fprintf(stderr, "orvessa host: the file-format module %s is not supported\n", descriptor->module);
    // A descriptor that already has an open file is refused until that file is closed.
    if (!describesTiff(descriptor) || !name || !*name || openFiles().count(descriptor))
        return -1;
    OpenFile open;
    open.file = std::make_unique<QSaveFile>(QString::fromStdString(orvessa::paths::hostPath(name)));
    if (!open.file->open(QIODevice::WriteOnly))
        return -1;
    open.rows = QImage(descriptor->width, descriptor->height,
                       descriptor->samplesPerPixel == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // A new QImage has uninitialised pixels; this makes missing rows black.
    open.rows.fill(0);
    openFiles().emplace(descriptor, std::move(open));
    return 0;
}

HOST_EXPORT std::int32_t TORFFL32_4(FileDescriptor *descriptor, const void *rows, std::int32_t count) {
    const auto it = openFiles().find(descriptor);
    if (it == openFiles().end() || !rows || count < 0)
        return -1;
    OpenFile &open = it->second;
    // A block that does not fit is refused whole: at row 98 of 100, a count of 3 copies nothing.
    // The fault is tested last, so such a call does not use up its countdown.
    if (open.nextRow + count > open.rows.height() || faultDue(ImageStore::get().faults.rowWritesBeforeFailure))
        return -1;
    // Read from the descriptor again at each write, so its width and samples must stay as they
    // were at creation.
    const auto rowBytes = static_cast<std::size_t>(descriptor->width * descriptor->samplesPerPixel);
    const auto *from = static_cast<const std::uint8_t *>(rows);
    // Copied row by row because QImage pads its lines to 4 bytes while the caller's rows are
    // packed: 5 grey pixels take 5 bytes there and 8 here.
    for (int i = 0; i < count; ++i)
        std::memcpy(open.rows.scanLine(open.nextRow++), from + rowBytes * static_cast<std::size_t>(i), rowBytes);
    return 0;
}

HOST_EXPORT std::int32_t TORFFL32_2(FileDescriptor *descriptor) {
    const auto it = openFiles().find(descriptor);
    if (it == openFiles().end())
        return -1;
    // Taken out of the map before writing, so the descriptor is free again whatever the outcome.
    // If writing fails, the QSaveFile is destroyed uncommitted and an existing file stays
    // untouched.
    OpenFile open = std::move(it->second);
    openFiles().erase(it);
    QImageWriter writer(open.file.get(), "tiff");
    if (!writer.write(open.rows))
        return -1;
    return open.file->commit() ? 0 : -1;
}

} // extern "C"

namespace orvessa::host {

int openFileCount() { return static_cast<int>(openFiles().size()); }

void resetHost() {
    // Files still open are dropped without a commit, so their targets do not change.
    openFiles().clear();
    ImageStore::get().clear();
}

} // namespace orvessa::host
