#pragma once
// A finished store's lines in another order, written once into a work file of their own, so
// that reading them in that order reads the file from front to back. Reading a store through a
// sort index instead would load a spill chunk for nearly every line once the store has more
// than one chunk.
//
// The file is cut into regions of consecutive positions (256 KiB, more for very long reports,
// so that there are at most a few hundred). One pass over the store in its own order sends
// each line to its region's write buffer, and a full buffer goes to the file in one write;
// reading in order then reads each region in one read. The lines keep the encoding of the
// store's spill file (EncodedLine), so they are copied as they are, never decoded on the way.
// In memory: one write buffer per region, one region being read, and 12 bytes per line for
// where it lies.
//
// The file lies in a private folder (0700) under the system's temporary folder, made 0600,
// and goes with the object.
#include "reports/report_line.h"
#include "reports/report_store.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::reports {

class CSortedLines {
public:
    // order[k] is the store line read k-th; sizes[i] is the size of store line i's encoding
    // (the caller's scan of the store measured them). A work file that cannot be written, or a
    // store line that cannot be read, leaves the object failed with the reason.
    CSortedLines(CReportStore &store, const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes);
    // The same for another order of a store's lines, written over this object's work file
    // (no file is made or removed); false, and the object failed, when it cannot be.
    bool Rewrite(CReportStore &store, const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes);
    ~CSortedLines();
    CSortedLines(const CSortedLines &) = delete;
    CSortedLines &operator=(const CSortedLines &) = delete;

    std::size_t GetCount() const { return m_sizes.size(); }
    // The line read position-th, valid until the next GetAt; null past the end or when the
    // work file cannot be read back.
    const CStringArray *GetAt(std::size_t position);
    // Reads of the work file since it was (last) written.
    int GetReadCount() const { return m_nReads; }
    // Writes of the work file when it was (last) written.
    int GetWriteCount() const { return m_nWrites; }
    bool Failed() const { return !m_strError.empty(); }
    const std::string &GetError() const { return m_strError; }

private:
    struct Region {
        std::size_t firstPosition;
        std::uint64_t start;   // in the file
        std::uint64_t filled;  // bytes placed so far (written or buffered)
        std::uint64_t written; // bytes in the file
        std::string buffer;
    };

    void PlanRegions(const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes);
    bool MakeFile();
    bool Write(CReportStore &store, const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes);
    bool Scatter(CReportStore &store, const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes);
    void Forget();
    bool Flush(Region &region);
    std::size_t RegionOf(std::size_t position) const;
    bool LoadRegion(std::size_t r);
    void Fail(const std::string &why);

    std::vector<std::uint64_t> m_offsets; // by position: where its line lies in the file
    std::vector<std::uint32_t> m_sizes;   // by position
    std::vector<Region> m_regions;
    std::uint64_t m_fileSize = 0;
    std::filesystem::path m_folder;
    int m_fd = -1;
    std::size_t m_loaded = SIZE_MAX;
    std::string m_readBuffer;
    CStringArray m_line;
    int m_nReads = 0;
    int m_nWrites = 0;
    std::string m_strError;
};

} // namespace orvessa::reports
