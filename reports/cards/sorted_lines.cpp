/*
 * Keeps a store's lines in a temporary work file, grouped by sort position, so that reading them
 * in order takes few disk reads. PlanRegions divides the file into regions of consecutive
 * positions, Scatter scans the store once and appends each line to its region's buffer, and Flush
 * writes the buffers out. GetAt then loads a whole region and decodes the one line asked for. Once
 * Failed() is true, GetAt gives null and Rewrite refuses, so the caller has to read from the store
 * instead.
 */
#include "reports/cards/sorted_lines.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvessa::reports {

namespace {

// Regions of at least this many bytes, at most so many of them, written in pieces of this size.
constexpr std::uint64_t kRegionBytes = 256 * 1024;
constexpr std::uint64_t kMostRegions = 256;
constexpr std::size_t kWriteBytes = 32 * 1024;

// Reads four bytes, lowest first, and moves at past them: 2C 01 00 00 gives 300. With fewer than
// four left it fails and at stays.
bool GetCount(const char *&at, const char *end, std::uint32_t &n) {
    if (end - at < 4)
        return false;
    n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    at += 4;
    return true;
}

// Every count is checked against the bytes the line has, so damage is refused, never half read.
bool Decode(const char *at, const char *end, CStringArray &line) {
    line.clear();
    std::uint32_t texts = 0;
    // Each text needs at least its own 4-byte count, so 16 remaining bytes allow 4 texts at most.
    // Testing this before reserve keeps a damaged count from asking for a huge allocation.
    if (!GetCount(at, end, texts) || texts > static_cast<std::size_t>(end - at) / 4)
        return false;
    line.reserve(texts);
    for (std::uint32_t t = 0; t < texts; ++t) {
        std::uint32_t size = 0;
        if (!GetCount(at, end, size) || size > static_cast<std::size_t>(end - at))
            return false;
        line.emplace_back(at, size);
        at += size;
    }
    return at == end;
}

// pwrite may take fewer bytes than it was given, so the loop goes on from done until none are
// left.
bool WriteAt(int fd, const std::string &bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, but Flush builds its message from it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// order gives the store line of each position, while sizes is indexed by store line, so both need
// one element per line.
CSortedLines::CSortedLines(CReportStore &store, const std::vector<std::size_t> &order,
                           const std::vector<std::uint32_t> &sizes) {
    if (sizes.size() != order.size())
        Fail("the line sizes do not fit the order");
    else if (MakeFile())
        Write(store, order, sizes);
}

// The file's pages are written over; what lies past the new end goes.
bool CSortedLines::Rewrite(CReportStore &store, const std::vector<std::size_t> &order,
                           const std::vector<std::uint32_t> &sizes) {
    if (Failed() || m_fd < 0)
        return false;
    if (sizes.size() != order.size()) {
        Fail("the line sizes do not fit the order");
        Forget();
        return false;
    }
    // Write replaces m_fileSize, so the old size is kept to tell whether a tail must be cut off.
    const std::uint64_t before = m_fileSize;
    if (!Write(store, order, sizes))
        return false;
    if (m_fileSize < before && ::ftruncate(m_fd, static_cast<off_t>(m_fileSize)) != 0) {
        Fail(std::string("cannot write the sort work file: ") + std::strerror(errno));
        Forget();
        return false;
    }
    return true;
}

bool CSortedLines::Write(CReportStore &store, const std::vector<std::size_t> &order,
                         const std::vector<std::uint32_t> &sizes) {
    // The region in memory belongs to the previous order and must not answer for the new one.
    m_loaded = SIZE_MAX;
    m_nReads = 0;
    m_nWrites = 0;
    PlanRegions(order, sizes);
    if (Scatter(store, order, sizes))
        return true;
    Forget();
    return false;
}

// A failed object holds no lines.
void CSortedLines::Forget() {
    // The descriptor and the folder stay, for the destructor to close and remove.
    m_sizes.clear();
    m_offsets.clear();
    m_regions.clear();
    m_loaded = SIZE_MAX;
}

CSortedLines::~CSortedLines() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    if (ec)
        std::fprintf(stderr, "kindrel: cannot remove the sort work folder %s: %s\n", m_folder.c_str(),
                     ec.message().c_str());
}

// Consecutive positions fill a region until it holds its share of the bytes.
void CSortedLines::PlanRegions(const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes) {
    const std::size_t n = order.size();
    m_sizes.resize(n);
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < n; ++k) {
        m_sizes[k] = sizes.at(order[k]);
        total += m_sizes[k];
    }
    m_fileSize = total;
    // The division keeps the count within kMostRegions, and so the number of buffers Scatter fills
    // at once. 1 GiB gives regions of at least 4,194,305 bytes; below 64 MiB the minimum of 256
    // KiB applies.
    const std::uint64_t regionBytes = std::max(kRegionBytes, total / kMostRegions + 1);
    m_regions.clear();
    std::uint64_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Regions begin only between lines, so no line spans two of them; a region may exceed its
        // share by part of its last line.
        if (m_regions.empty() || at - m_regions.back().start >= regionBytes)
            m_regions.push_back({k, at, 0, 0, {}});
        at += m_sizes[k];
    }
    m_offsets.assign(n, 0);
}

bool CSortedLines::MakeFile() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "kindrel-sort-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        Fail("cannot make a sort work folder in " + base.string() + ": " + std::strerror(errno));
        return false;
    }
    // mkdtemp has put the real folder name in place of the X's.
    m_folder = pattern;
    const std::filesystem::path file = m_folder / "lines";
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        Fail("cannot create " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// The last region that begins at or before position, found without a branch on the way: the
// copy asks for the positions in no order, which no branch would foresee.
std::size_t CSortedLines::RegionOf(std::size_t position) const {
    // Needs at least one region, or last would wrap around.
    const std::size_t last = m_regions.size() - 1;
    std::size_t at = 0;
    // With 5 regions the steps are 4, 2 and 1: for a position in region 3, probe 4 is refused,
    // then 2 and 3 are taken.
    for (std::size_t step = std::bit_floor(m_regions.size()); step > 0; step /= 2) {
        const std::size_t probe = std::min(at + step, last);
        at = m_regions[probe].firstPosition <= position ? probe : at;
    }
    return at;
}

// One scan of the store in its own order (the spill file read from front to back): every
// line's encoding goes as it is to the write buffer of its position's region.
bool CSortedLines::Scatter(CReportStore &store, const std::vector<std::size_t> &order,
                           const std::vector<std::uint32_t> &sizes) {
    const std::size_t n = order.size();
    // The inverse of order, since the scan meets lines by store number: order {2, 0, 1} gives {1,
    // 2, 0}.
    std::vector<std::size_t> positionOf(n);
    for (std::size_t k = 0; k < n; ++k)
        positionOf.at(order[k]) = k;
    std::size_t seen = 0;
    const bool scanned = store.ScanLines([&](std::size_t first, const std::vector<std::string_view> &lines) {
        // Chunks must follow each other without a gap. As first then equals seen, which is at most
        // n, the subtraction cannot wrap.
        if (first != seen || lines.size() > n - first) {
            Fail("the store holds other lines than were sorted");
            return false;
        }
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (lines[l].size() != sizes[first + l]) {
                Fail("the sort work file's lines are not the sizes measured");
                return false;
            }
            const std::size_t k = positionOf[first + l];
            Region &region = m_regions[RegionOf(k)];
            // Inside a region lines lie in the order the scan meets them, not in sort order, hence
            // an offset for each position. filled includes bytes still in the buffer; written
            // counts only those in the file.
            m_offsets[k] = region.start + region.filled;
            if (region.buffer.capacity() == 0)
                region.buffer.reserve(kWriteBytes + 1024);
            region.buffer += lines[l];
            region.filled += lines[l].size();
            if (region.buffer.size() >= kWriteBytes && !Flush(region))
                return false;
        }
        seen = first + lines.size();
        return true;
    });
    if (!scanned || seen != n) {
        // A reason recorded by the callback or by Flush is kept.
        if (!Failed())
            Fail(store.Failed() ? store.GetError() : "a report line cannot be read");
        return false;
    }
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        Region &region = m_regions[r];
        if (!region.buffer.empty() && !Flush(region))
            return false;
        // The swap releases the buffer's memory, which clear would keep.
        std::string().swap(region.buffer);
        const std::uint64_t end = r + 1 < m_regions.size() ? m_regions[r + 1].start : m_fileSize;
        // LoadRegion takes the next region's start as this one's end, so each region must be
        // filled to the byte.
        if (region.start + region.filled != end) {
            Fail("the sort work file's lines are not the sizes measured");
            return false;
        }
    }
    return true;
}

bool CSortedLines::Flush(Region &region) {
    if (!WriteAt(m_fd, region.buffer, region.start + region.written)) {
        Fail(std::string("cannot write the sort work file: ") + std::strerror(errno));
        return false;
    }
    // Advanced only after a full write, so the next piece lands right behind this one.
    region.written += region.buffer.size();
    region.buffer.clear();
    ++m_nWrites;
    return true;
}

// The result points to m_line, which the next call overwrites.
const CStringArray *CSortedLines::GetAt(std::size_t position) {
    if (Failed() || position >= GetCount())
        return nullptr;
    // Lines are mostly read in order: the region loaded is asked first.
    std::size_t r = m_loaded;
    if (r == SIZE_MAX || position < m_regions[r].firstPosition ||
        (r + 1 < m_regions.size() && position >= m_regions[r + 1].firstPosition)) {
        r = RegionOf(position);
        if (!LoadRegion(r))
            return nullptr;
    }
    // Offsets count from the start of the file, the buffer from the start of its region: offset
    // 300,100 in a region starting at 300,000 is byte 100.
    const char *at = m_readBuffer.data() + (m_offsets[position] - m_regions[r].start);
    if (!Decode(at, at + m_sizes[position], m_line)) {
        Fail("the sort work file does not hold what was written");
        return nullptr;
    }
    return &m_line;
}

// Reads region r whole.
bool CSortedLines::LoadRegion(std::size_t r) {
    // Cleared before the buffer changes, so a failed read cannot leave a region marked as loaded.
    m_loaded = SIZE_MAX;
    const std::uint64_t from = m_regions[r].start;
    const std::uint64_t end = r + 1 < m_regions.size() ? m_regions[r + 1].start : m_fileSize;
    const std::size_t want = static_cast<std::size_t>(end - from);
    m_readBuffer.resize(want);
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::pread(m_fd, m_readBuffer.data() + done, want - done, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_readBuffer.clear();
            Fail(n == 0 ? std::string("the sort work file is shorter than written")
                        : std::string("cannot read the sort work file: ") + std::strerror(errno));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ++m_nReads;
    m_loaded = r;
    return true;
}

// The first reason is the one kept; later ones still go to stderr.
void CSortedLines::Fail(const std::string &why) {
    if (m_strError.empty())
        m_strError = why;
    std::fprintf(stderr, "kindrel: sorted report lines: %s\n", why.c_str());
}

} // namespace orvessa::reports
