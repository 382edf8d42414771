// The file format as https://sqlite.org/fileformat2.html lays it out: a header in the first
// 100 bytes, then pages of b-trees. The rows table is a WITHOUT ROWID table, so its tree is an
// index b-tree whose every cell, interior or leaf, holds one whole row as a record.
#include "platform/dbengine/page_recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvessa::dbengine::detail {

namespace {

constexpr int kFileHeaderSize = 100;
constexpr char kMagic[16] = "SQLite format 3"; // with its terminating zero
constexpr int kMaxDepth = 40;                  // deeper than any tree a table file can hold
constexpr std::uint64_t kMaxPayload = 1 << 20; // far beyond any row; a bigger size is damage

constexpr std::uint8_t kIndexInterior = 0x02, kTableInterior = 0x05, kIndexLeaf = 0x0A, kTableLeaf = 0x0D;

std::uint32_t be16(const std::uint8_t *p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t be32(const std::uint8_t *p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// An SQLite varint at p, not read beyond end: the bytes it takes, 0 when it runs past end.
int varint(const std::uint8_t *p, const std::uint8_t *end, std::uint64_t &value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            value = (value << 8) | p[i];
            return 9;
        }
        value = (value << 7) | (p[i] & 0x7F);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

// A record (header of serial types, then the values) into row; false when it does not add up.
bool decodeRecord(const std::uint8_t *data, std::uint64_t size, RowValues &row) {
    row.clear();
    const std::uint8_t *end = data + size;
    std::uint64_t headerSize = 0;
    int n = varint(data, end, headerSize);
    if (n == 0 || headerSize < static_cast<std::uint64_t>(n) || headerSize > size)
        return false;
    const std::uint8_t *type = data + n, *typesEnd = data + headerSize, *body = typesEnd;
    while (type < typesEnd) {
        std::uint64_t serial = 0;
        if ((n = varint(type, typesEnd, serial)) == 0)
            return false;
        type += n;
        Column c;
        std::uint64_t length = 0;
        if (serial == 0) {
            c.type = SQLITE_NULL;
        } else if (serial <= 6 || serial == 8 || serial == 9) {
            static constexpr int widths[] = {0, 1, 2, 3, 4, 6, 8};
            length = serial <= 6 ? widths[serial] : 0;
            if (length > static_cast<std::uint64_t>(end - body))
                return false;
            std::int64_t value = serial == 9 ? 1 : 0;
            if (length > 0) {
                value = static_cast<std::int8_t>(body[0]); // sign from the first byte
                for (std::uint64_t i = 1; i < length; ++i)
                    value = static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 8) | body[i];
            }
            c.type = SQLITE_INTEGER;
            c.number = static_cast<double>(value);
        } else if (serial == 7) {
            length = 8;
            if (length > static_cast<std::uint64_t>(end - body))
                return false;
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | body[i];
            std::memcpy(&c.number, &bits, sizeof bits);
            c.type = SQLITE_FLOAT;
        } else if (serial >= 12) {
            length = (serial - 12) / 2;
            if (length > static_cast<std::uint64_t>(end - body))
                return false;
            c.type = serial % 2 ? SQLITE_TEXT : SQLITE_BLOB;
            c.bytes = reinterpret_cast<const char *>(body);
            c.size = static_cast<std::size_t>(length);
        } else {
            return false; // 10 and 11 are reserved
        }
        body += length;
        row.add(c);
    }
    return body == end;
}

class MappedFile {
public:
    explicit MappedFile(const std::string &path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            error = errno;
        } else if (st.st_size > 0) {
            size = static_cast<std::size_t>(st.st_size);
            void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map == MAP_FAILED)
                error = errno;
            else
                data = static_cast<const std::uint8_t *>(map);
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~MappedFile() {
        if (data)
            ::munmap(const_cast<std::uint8_t *>(data), size);
    }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    int error = 0;
};

struct PageCells {
    std::uint8_t type = 0;
    int count = 0;
    int first = 0; // where cell content may start
    const std::uint8_t *pointers = nullptr;
    std::uint32_t rightChild = 0;
    bool interior() const { return type == kIndexInterior || type == kTableInterior; }
};

class PageWalker {
public:
    PageWalker(const MappedFile &file, const FileHeader &header, int usable, int fieldCount,
               const std::function<void(const RowValues &)> &take, const std::function<void(int)> &progress,
               RecoveryCounts &counts)
        : file_(file), pageSize_(header.pageSize), usable_(usable), pageCount_(header.pageCount),
          fieldCount_(fieldCount), take_(take), progress_(progress), counts_(counts),
          seen_(static_cast<std::size_t>(header.pageCount) + 1, false) {}

    void run() {
        seen_[1] = true;
        markFreelist();
        std::uint32_t rowsRoot = 0;
        std::vector<std::uint32_t> otherRoots;
        readSchema(1, 0, rowsRoot, otherRoots);
        if (rowsRoot)
            readRowsTree(rowsRoot, 0);
        for (std::uint32_t root : otherRoots)
            markTree(root, 0);
        // What no tree reached: the children of damaged pages (or every page, when the
        // schema could not say where the rows table starts).
        for (std::uint32_t n = 2; n <= pageCount_; ++n)
            if (!seen_[n])
                readRowsPage(n, 0, false);
        report(100);
    }

private:
    const std::uint8_t *page(std::uint32_t n) const {
        return file_.data + static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(pageSize_);
    }
    bool inFile(std::uint32_t n) const { return n >= 1 && n <= pageCount_; }

    void visit(std::uint32_t n) {
        seen_[n] = true;
        ++visited_;
        report(static_cast<int>(visited_ * 100 / std::max<long long>(pageCount_, 1)));
    }
    void report(int percent) {
        percent = std::min(percent, 100);
        if (progress_ && percent != lastPercent_) {
            lastPercent_ = percent;
            progress_(percent);
        }
    }

    bool cells(std::uint32_t n, PageCells &out) const {
        const std::uint8_t *base = page(n);
        const int h = n == 1 ? kFileHeaderSize : 0;
        out.type = base[h];
        if (out.type != kIndexInterior && out.type != kTableInterior && out.type != kIndexLeaf && out.type != kTableLeaf)
            return false;
        const int headerSize = out.interior() ? 12 : 8;
        out.count = static_cast<int>(be16(base + h + 3));
        out.first = h + headerSize + 2 * out.count;
        if (out.first > usable_)
            return false;
        out.pointers = base + h + headerSize;
        out.rightChild = out.interior() ? be32(base + h + 8) : 0;
        return true;
    }

    // The start of cell i, or nullptr when its pointer leads outside the cell area.
    const std::uint8_t *cellAt(std::uint32_t n, const PageCells &pc, int i) const {
        const int offset = static_cast<int>(be16(pc.pointers + 2 * i));
        return offset >= pc.first && offset < usable_ ? page(n) + offset : nullptr;
    }

    // A cell's payload of total size `size` whose local part starts at p, gathered from its
    // overflow pages when it does not fit the page; false when the chain is broken.
    bool payload(const std::uint8_t *p, const std::uint8_t *pageEnd, std::uint64_t size, bool index,
                 std::string &buffer, const std::uint8_t *&data) const {
        if (size > kMaxPayload)
            return false;
        const std::uint64_t u = static_cast<std::uint64_t>(usable_);
        const std::uint64_t maxLocal = index ? (u - 12) * 64 / 255 - 23 : u - 35;
        const std::uint64_t minLocal = (u - 12) * 32 / 255 - 23;
        std::uint64_t local = size;
        if (size > maxLocal) {
            const std::uint64_t k = minLocal + (size - minLocal) % (u - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (local == size) {
            if (size > static_cast<std::uint64_t>(pageEnd - p))
                return false;
            data = p;
            return true;
        }
        if (local + 4 > static_cast<std::uint64_t>(pageEnd - p))
            return false;
        buffer.assign(reinterpret_cast<const char *>(p), static_cast<std::size_t>(local));
        std::uint32_t next = be32(p + local);
        for (long long steps = 0; buffer.size() < size; ++steps) {
            if (!inFile(next) || next == 1 || steps > pageCount_)
                return false;
            const std::uint8_t *overflow = page(next);
            const std::size_t chunk = std::min<std::size_t>(size - buffer.size(), u - 4);
            buffer.append(reinterpret_cast<const char *>(overflow + 4), chunk);
            next = be32(overflow);
        }
        data = reinterpret_cast<const std::uint8_t *>(buffer.data());
        return true;
    }

    // The rows in the cells of an index page, each with the left child before it; the page is
    // taken as the table's only when one of its rows has the table's shape.
    struct Entry {
        std::uint32_t leftChild = 0;
        bool readable = false;
        std::string storage;
        const std::uint8_t *data = nullptr;
        std::uint64_t size = 0;
    };

    void readRowsPage(std::uint32_t n, int depth, bool inTree) {
        if (!inFile(n) || seen_[n] || depth > kMaxDepth)
            return;
        visit(n);
        PageCells pc;
        if (!cells(n, pc) || (pc.type != kIndexInterior && pc.type != kIndexLeaf)) {
            if (inTree)
                ++counts_.unreadable; // a page of the tree that is no index page
            return;
        }
        std::vector<Entry> entries(static_cast<std::size_t>(pc.count));
        const std::uint8_t *end = page(n) + usable_;
        bool shaped = false;
        RowValues row;
        for (int i = 0; i < pc.count; ++i) {
            Entry &e = entries[static_cast<std::size_t>(i)];
            const std::uint8_t *p = cellAt(n, pc, i);
            if (!p || (pc.interior() && end - p < 4))
                continue;
            if (pc.interior()) {
                e.leftChild = be32(p);
                p += 4;
            }
            std::uint64_t size = 0;
            const int used = varint(p, end, size);
            e.readable = used > 0 && payload(p + used, end, size, true, e.storage, e.data);
            e.size = size;
            if (e.readable && !shaped)
                shaped = decodeRecord(e.data, e.size, row) && row.size() == fieldCount_;
        }
        if (!shaped) {
            if (inTree)
                counts_.unreadable += pc.count;
            return; // some other index, or a page too damaged to say
        }
        for (const Entry &e : entries) {
            if (inTree && pc.interior())
                readRowsPage(e.leftChild, depth + 1, true);
            if (e.readable && decodeRecord(e.data, e.size, row)) {
                ++counts_.rows;
                take_(row);
            } else {
                ++counts_.unreadable;
            }
        }
        if (inTree && pc.interior())
            readRowsPage(pc.rightChild, depth + 1, true);
    }

    void readRowsTree(std::uint32_t root, int depth) { readRowsPage(root, depth, true); }

    // Marks the pages of another tree, so they are not taken for lost pages of the rows table.
    void markTree(std::uint32_t n, int depth) {
        if (!inFile(n) || seen_[n] || depth > kMaxDepth)
            return;
        visit(n);
        PageCells pc;
        if (!cells(n, pc) || !pc.interior())
            return;
        for (int i = 0; i < pc.count; ++i)
            if (const std::uint8_t *p = cellAt(n, pc, i); p && page(n) + usable_ - p >= 4)
                markTree(be32(p), depth + 1);
        markTree(pc.rightChild, depth + 1);
    }

    // The schema table (a table b-tree from page 1): where the rows table and the others start.
    void readSchema(std::uint32_t n, int depth, std::uint32_t &rowsRoot, std::vector<std::uint32_t> &others) {
        if (!inFile(n) || depth > kMaxDepth || (n != 1 && seen_[n]))
            return;
        if (n != 1)
            visit(n);
        PageCells pc;
        if (!cells(n, pc) || (pc.type != kTableInterior && pc.type != kTableLeaf))
            return;
        const std::uint8_t *end = page(n) + usable_;
        for (int i = 0; i < pc.count; ++i) {
            const std::uint8_t *p = cellAt(n, pc, i);
            if (!p)
                continue;
            if (pc.interior()) {
                if (end - p >= 4)
                    readSchema(be32(p), depth + 1, rowsRoot, others);
                continue;
            }
            std::uint64_t size = 0, rowid = 0;
            int used = varint(p, end, size);
            const int usedId = used ? varint(p + used, end, rowid) : 0;
            std::string storage;
            const std::uint8_t *data = nullptr;
            RowValues entry;
            if (!usedId || !payload(p + used + usedId, end, size, false, storage, data) ||
                !decodeRecord(data, size, entry) || entry.size() != 5 || entry[3].type != SQLITE_INTEGER ||
                !(entry[3].number >= 0 && entry[3].number <= 0xFFFFFFFFu)) // a damaged root page number
                continue;
            const auto root = static_cast<std::uint32_t>(entry[3].number);
            const bool isRows = entry[1].type == SQLITE_TEXT && std::string_view(entry[1].bytes, entry[1].size) == "rows";
            if (isRows && entry[0].type == SQLITE_TEXT && std::string_view(entry[0].bytes, entry[0].size) == "table")
                rowsRoot = root;
            else if (root > 1)
                others.push_back(root);
        }
        if (pc.interior())
            readSchema(pc.rightChild, depth + 1, rowsRoot, others);
    }

    // Pages on the free list hold what was deleted.
    void markFreelist() {
        const std::uint8_t *header = page(1);
        std::uint32_t trunk = be32(header + 32);
        const std::uint32_t perTrunk = static_cast<std::uint32_t>(usable_ / 4 - 2);
        for (long long steps = 0; inFile(trunk) && trunk != 1 && !seen_[trunk] && steps < pageCount_; ++steps) {
            visit(trunk);
            const std::uint8_t *p = page(trunk);
            const std::uint32_t leaves = be32(p + 4);
            if (leaves > perTrunk)
                return;
            for (std::uint32_t i = 0; i < leaves; ++i)
                if (const std::uint32_t leaf = be32(p + 8 + 4 * i); inFile(leaf) && !seen_[leaf])
                    visit(leaf);
            trunk = be32(p);
        }
    }

    const MappedFile &file_;
    int pageSize_, usable_;
    long long pageCount_;
    int fieldCount_;
    const std::function<void(const RowValues &)> &take_;
    const std::function<void(int)> &progress_;
    RecoveryCounts &counts_;
    std::vector<bool> seen_;
    long long visited_ = 0;
    int lastPercent_ = -1;
};

} // namespace

FileHeader readFileHeader(const std::string &hostPath) {
    FileHeader header;
    std::uint8_t bytes[kFileHeaderSize];
    // Not a descriptor of our own: closing it would drop the locks of this program's open
    // connections to the file (the pool keeps one after a look at the table's properties).
    long long fileSize = 0;
    if (!readFileStart(hostPath, bytes, sizeof bytes, fileSize)) {
        header.why = std::string("The file cannot be read: ") + std::strerror(errno) + ".";
        return header;
    }
    if (fileSize < static_cast<long long>(sizeof bytes) || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        header.why = "The file is not a table file (its header is not there).";
        return header;
    }
    const std::uint32_t size = be16(bytes + 16);
    header.pageSize = size == 1 ? 65536 : static_cast<int>(size);
    const bool powerOfTwo = header.pageSize >= 512 && (header.pageSize & (header.pageSize - 1)) == 0;
    if (!powerOfTwo || header.pageSize - bytes[20] < 480) {
        header.why = "The file's header is damaged (page size).";
        return header;
    }
    if (be32(bytes + 68) != static_cast<std::uint32_t>(kApplicationId)) {
        header.why = "The file is not a table file (it is some other SQLite file).";
        return header;
    }
    header.pageCount = fileSize / header.pageSize;
    if (header.pageCount < 1) {
        header.why = "The file is cut short inside its first page.";
        return header;
    }
    header.tableFile = true;
    return header;
}

Result recoverRows(const std::string &hostPath, int fieldCount, const std::function<void(const RowValues &)> &take,
                   const std::function<void(int)> &progress, RecoveryCounts &counts) {
    const FileHeader header = readFileHeader(hostPath);
    if (!header.tableFile)
        return fail(kFailure, header.why, {"File: " + hostPath});
    MappedFile file(hostPath);
    if (!file.data)
        return fail(kFailure, std::string("The file cannot be read: ") + std::strerror(file.error) + ".",
                    {"File: " + hostPath});
    const int usable = header.pageSize - file.data[20];
    PageWalker(file, header, usable, fieldCount, take, progress, counts).run();
    return kOk;
}

} // namespace orvessa::dbengine::detail
