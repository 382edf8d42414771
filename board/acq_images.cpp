// The frame buffer into host images: one frame (AcqGetImage) or several grabbed frames summed and
// divided (AcqAdd).
#include "board/acq_host_calls.h"
#include "board/acq_plugin.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvessa::acq {

namespace {

// All negative, so the host can tell them from an image number, which is zero or more.
constexpr int kCouldNotCreate = -999, kNoRowAccess = -998, kTooManyFrames = -6;
constexpr int kOlderImageFlag = 0x4000;
constexpr int kProgressStart = 0, kProgressEnd = 1, kProgressRange = 2, kProgressAt = 4;

// The host image class of a picture of these bits per pixel.
int classOfBits(int bits) {
    switch (bits) {
    case 8: return host::kClassGrey8;
    case 10:
    case 12: return host::kClassTwelveBit;
    case 16: return host::kClassValue16;
    default: return host::kClassColour24;
    }
}

// Grey mode gives 8 bits even when the board captures in colour.
int pictureBits(const PluginState &s) {
    return s.greyMode ? 8 : AcqControl(kCodeBits, 0, nullptr);
}

// x and y are the offset within the frame; the image is filled from its first row and first pixel.
struct CopyArea {
    int x = 0, y = 0, rows = 0, length = 0;
};

// Where the frame goes into an image of its own size: a smaller image takes the centre, a
// larger one the frame in its top-left part.
std::optional<CopyArea> areaIn(int image, int width, int height) {
    // Width and height are treated separately. A 640 by 480 frame into a 600 by 500 image copies
    // 480 rows of 600 pixels, starting at x = 20 and y = 0.
    int w = 0, h = 0;
    if (!hostcalls::imageSize(image, w, h))
        return std::nullopt;
    CopyArea area{0, 0, height, width};
    if (h < height) {
        area.rows = h;
        area.y = (height - h) / 2;
    }
    if (w < width) {
        area.length = w;
        area.x = (width - w) / 2;
    }
    return area;
}

bool copyFrameInto(int image, const CopyArea &area) {
    // Once opened, the access has to be closed on each way out, including a row that is refused
    // halfway.
    const host::RowAccess rows = hostcalls::openRows(image);
    if (!rows)
        return false;
    for (int r = 0; r < area.rows; ++r) {
        std::uint8_t *row = hostcalls::rowPointer(rows, r);
        if (!row) {
            hostcalls::closeRows(rows);
            return false;
        }
        AcqGetLine(area.x, area.y + r, static_cast<std::uint32_t>(area.length), row);
    }
    hostcalls::closeRows(rows);
    return true;
}

// Without a callback, stop is left as the caller set it, so the work runs to its end. Only the
// answer 1 asks for a stop.
void report(const ProgressRecord *progress, int code, int a, int b, int c, bool *stop = nullptr) {
    if (!progress || !progress->callback)
        return;
    const std::int32_t answer = progress->callback(code, a, b, c);
    if (stop)
        *stop = answer == 1;
}

// The images of one AcqAdd: the sums (one per byte of a colour pixel) and the result, each with
// its row access, and the line buffer. Whatever was made is released when it goes.
class Averaging {
public:
    Averaging(int width, int height, int bits) : width_(width), height_(height), bits_(bits) {}
    // The work goes first, because the result's row access must be closed before its image is
    // deleted. A result already handed over belongs to the caller and stays.
    ~Averaging() {
        releaseWork();
        if (result_ >= 0 && !keepResult_)
            hostcalls::deleteImage(result_);
    }

    // 0, or the answer for an image that could not be made or opened.
    int make();
    bool accumulateFrame();
    void divideInto(int divisor, const ProgressRecord *progress, int count);
    // The line buffer, the sums and the result's row access go before the result is handed over.
    void releaseWork();
    int handOver() {
        keepResult_ = true;
        return result_;
    }

private:
    int sumPlanes() const { return bits_ == 24 ? 3 : 1; }
    // 8-bit samples fit 16-bit sums because AcqAdd allows at most 256 frames: 256 * 255 = 65280.
    // Other depths get 32-bit sums.
    bool sixteenBitSums() const { return bits_ == 8 || bits_ == 24; }
    int makeImage(int imageClass) { return hostcalls::createImage(width_, height_, imageClass); }
    bool addRow(int r);
    void divideRow(int r, int divisor);

    int width_, height_, bits_;
    std::vector<std::uint8_t> line_;
    // -1 stands for no image and 0 for no row access, which lets releaseWork clean up after a
    // make() that stopped partway.
    std::array<int, 3> sums_{-1, -1, -1};
    std::array<host::RowAccess, 3> sumRows_{};
    int result_ = -1;
    host::RowAccess resultRows_ = 0;
    bool keepResult_ = false;
};

int Averaging::make() {
    // The twelve-bit class serves here as storage of 16 bits per pixel; addRow and divideRow read
    // its rows as such.
    const int sumClass = sixteenBitSums() ? host::kClassTwelveBit : host::kClassValue32;
    for (int plane = 0; plane < sumPlanes(); ++plane) {
        if ((sums_[plane] = makeImage(sumClass)) < 0)
            return kCouldNotCreate;
        if (!(sumRows_[plane] = hostcalls::openRows(sums_[plane])))
            return kNoRowAccess;
        if (plane == 0 && (result_ = makeImage(classOfBits(bits_))) < 0)
            return kCouldNotCreate;
    }
    if (!(resultRows_ = hostcalls::openRows(result_)))
        return kNoRowAccess;
    // A width of 640 needs 640 bytes at 8 bits, 1920 at 24 and 1280 at the other depths.
    const int lineBytes = bits_ == 8 ? 1 : bits_ == 24 ? 3 : 2;
    line_.assign(static_cast<std::size_t>(width_ * lineBytes), 0);
    return 0;
}

// Each handle is reset once released, so the destructor can run this again after AcqAdd has called
// it. Row accesses close before their images are deleted.
void Averaging::releaseWork() {
    line_.clear();
    if (resultRows_)
        hostcalls::closeRows(resultRows_);
    resultRows_ = 0;
    for (int plane = 0; plane < 3; ++plane) {
        if (sumRows_[plane])
            hostcalls::closeRows(sumRows_[plane]);
        if (sums_[plane] >= 0)
            hostcalls::deleteImage(sums_[plane]);
        sumRows_[plane] = 0;
        sums_[plane] = -1;
    }
}

bool Averaging::accumulateFrame() {
    for (int r = 0; r < height_; ++r)
        if (!addRow(r))
            return false;
    return true;
}

bool Averaging::addRow(int r) {
    AcqGetLine(0, r, static_cast<std::uint32_t>(width_), line_.data());
    const std::uint8_t *in = line_.data();
    if (bits_ == 8) {
        auto *sum = reinterpret_cast<std::uint16_t *>(hostcalls::rowPointer(sumRows_[0], r));
        if (!sum)
            return false;
        for (int x = 0; x < width_; ++x)
            sum[x] = static_cast<std::uint16_t>(sum[x] + in[x]);
        return true;
    }
    if (bits_ == 24) {
        std::array<std::uint16_t *, 3> sum{};
        for (int plane = 0; plane < 3; ++plane)
            if (!(sum[plane] = reinterpret_cast<std::uint16_t *>(hostcalls::rowPointer(sumRows_[plane], r))))
                return false;
        // Each byte of a pixel goes to its own plane, and divideRow puts the planes back in the
        // same byte order.
        for (int x = 0; x < width_; ++x, in += 3) {
            sum[0][x] = static_cast<std::uint16_t>(sum[0][x] + in[0]);
            sum[1][x] = static_cast<std::uint16_t>(sum[1][x] + in[1]);
            sum[2][x] = static_cast<std::uint16_t>(sum[2][x] + in[2]);
        }
        return true;
    }
    auto *sum = reinterpret_cast<std::uint32_t *>(hostcalls::rowPointer(sumRows_[0], r));
    if (!sum)
        return false;
    const auto *values = reinterpret_cast<const std::uint16_t *>(in);
    for (int x = 0; x < width_; ++x)
        sum[x] += values[x];
    return true;
}

// Progress carries on from the frames: with 4 frames and 480 rows, the rows report 4 to 483 within
// the announced range of 484.
void Averaging::divideInto(int divisor, const ProgressRecord *progress, int count) {
    for (int r = 0; r < height_; ++r) {
        divideRow(r, divisor);
        report(progress, kProgressAt, count + r, 0, 0);
    }
}

void Averaging::divideRow(int r, int divisor) {
    std::uint8_t *out = hostcalls::rowPointer(resultRows_, r);
    if (!out)
        return;
    const auto d = static_cast<std::uint32_t>(divisor);
    if (bits_ == 8 || bits_ == 24) {
        const int planes = sumPlanes();
        for (int plane = 0; plane < planes; ++plane) {
            const auto *sum = reinterpret_cast<const std::uint16_t *>(hostcalls::rowPointer(sumRows_[plane], r));
            if (!sum)
                continue;
            // Plane 1 of pixel 2 in a colour row lands in byte 3 * 2 + 1 = 7. The division drops
            // the remainder, and a divisor smaller than the frame count can pass 255, so 1000 / 3
            // = 333 is stored as 255.
            for (int x = 0; x < width_; ++x)
                out[planes * x + plane] = static_cast<std::uint8_t>(std::min<std::uint32_t>(sum[x] / d, 255));
        }
        return;
    }
    const auto *sum = reinterpret_cast<const std::uint32_t *>(hostcalls::rowPointer(sumRows_[0], r));
    auto *values = reinterpret_cast<std::uint16_t *>(out);
    if (!sum)
        return;
    // Ten and twelve bit results stop at 4095: a sum of 20000 divided by 4 gives 5000 and is
    // stored as 4095.
    for (int x = 0; x < width_; ++x)
        values[x] = static_cast<std::uint16_t>(bits_ == 16 ? sum[x] / d : std::min<std::uint32_t>(sum[x] / d, 4095));
}

} // namespace

// Passing -1 makes a new image of the frame's size; any other number names an image of the host's
// to fill. Either way the answer is the image's number, or a negative code.
std::int32_t AcqGetImage(std::int32_t image) {
    PluginState &s = state();
    if (!s.open)
        return -1;
    const int width = AcqControl(kCodeWidth, 0, nullptr), height = AcqControl(kCodeHeight, 0, nullptr);
    const int imageClass = classOfBits(pictureBits(s));
    if (image == -1) {
        image = hostcalls::createImage(width, height, imageClass | (s.older() ? kOlderImageFlag : 0));
        if (image < 0)
            return kCouldNotCreate;
        if (!copyFrameInto(image, {0, 0, height, width})) {
            // The host has not been told this number yet, so the image is deleted here.
            hostcalls::deleteImage(image);
            return kNoRowAccess;
        }
    } else {
        // Rows of another class are of another length: nothing is written into them.
        if (const auto theirs = hostcalls::imageClass(image); theirs && *theirs != imageClass)
            return kNoRowAccess;
        const auto area = areaIn(image, width, height);
        if (!area || !copyFrameInto(image, *area))
            return kNoRowAccess;
    }
    // Announced only after all rows are written and their access is closed.
    hostcalls::imageChanged(image);
    return image;
}

// Sums count frames into planes of their own and writes the sums divided by divisor into a new
// image, which the caller owns on success. The early returns below rely on the destructor of
// Averaging to release what was made.
std::int32_t AcqAdd(std::int32_t count, std::int32_t divisor, ProgressRecord *progress) {
    PluginState &s = state();
    if (!s.open)
        return -1;
    const OlderBuildWaitCursor waiting;
    const int width = AcqControl(kCodeWidth, 0, nullptr), height = AcqControl(kCodeHeight, 0, nullptr);
    const int bits = pictureBits(s);
    // The limits keep the sums from overflowing: 256 frames of 255 fit 16 bits, and 16 frames of
    // 65535 make 1048560 in a 32-bit sum.
    const int limit = bits == 8 || bits == 24 ? 256 : 16;
    if (count > limit)
        return kTooManyFrames;
    // Refused before any image is made, since divideRow divides by this number.
    if (divisor < 1)
        return -1;
    Averaging averaging(width, height, bits);
    if (const int failed = averaging.make())
        return failed;
    report(progress, kProgressStart, 0, 0, progress ? progress->user : 0);
    report(progress, kProgressRange, 0, height + count, 0);
    bool stopped = false;
    for (int i = 0; i < count && !stopped; ++i) {
        // AcqSnap includes the trigger wait, so with the trigger on each frame waits for its own
        // press or key.
        AcqSnap();
        if (!averaging.accumulateFrame())
            return kNoRowAccess;
        // A stop is noticed only here, after the frame has been added; the division is then
        // skipped.
        report(progress, kProgressAt, i + 1, 0, 0, &stopped);
    }
    if (!stopped)
        averaging.divideInto(divisor, progress, count);
    // The sums and row accesses are gone before the end is reported and the image number is
    // returned.
    averaging.releaseWork();
    report(progress, kProgressEnd, 0, 0, 0);
    // After a stop the result is not handed over, so the destructor deletes it.
    return stopped ? -1 : averaging.handOver();
}

} // namespace orvessa::acq
