#pragma once
// The lines of a built report: at most one chunk of N lines in memory, the others in a spill
// file, "0.<tag>", one chunk after another (one file for all: making a file per chunk costs
// more than writing it). Each store spills into a private folder of its own (mode 0700) under
// the system's temporary folder, so two reports with the same tag never share files and
// nothing lands in the current folder; the folder and its file go with the store.
//
// A spill file that cannot be written or read back puts the store in a failed state: it says
// why, takes no more lines and gives no more lines, so the caller abandons the report instead
// of printing part of it as if it were whole.
#include "reports/spill_file.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace orvessa::reports {

class CReportStore {
public:
    // chunkSize -1: [Report Manager] "FileSize" of the settings, default 200.
    explicit CReportStore(const std::string &tag, int chunkSize = -1);
    ~CReportStore();
    CReportStore(const CReportStore &) = delete;
    CReportStore &operator=(const CReportStore &) = delete;

    // Appends a line; its index within its chunk, or -1 when the store is finished or failed.
    int Add(const CStringArray &line);
    // The same for a line given as its texts (copied: a build need not make the line's strings).
    int AddTexts(std::span<const std::string_view> texts);
    // Ends the build; the count is fixed and lines can be read. False when it failed.
    bool Finish();
    // Line i, owned by the store and valid until the next GetAt; null before Finish, out of
    // range, or when its chunk cannot be read back.
    const CStringArray *GetAt(int i);
    // The total after Finish; before it, the lines added so far.
    int GetCount() const;
    // Chunks read back from spill files by GetAt since Finish (a scan loads none).
    int GetLoadCount() const { return m_nLoads; }

    // Takes the lines of one chunk, the first of them line first, as their encodings; false
    // stops the scan.
    using ChunkVisitor = std::function<bool(std::size_t first, const std::vector<std::string_view> &lines)>;
    // Every line of a finished store in store order, straight from the spill file in large
    // reads and without making the lines' strings (a pass over all the lines, such as a sort's,
    // costs no chunk loads and leaves the chunk in memory as it is). False when the store is
    // not finished or failed, when visit stopped it, or when the file cannot be read back (the
    // store is failed then).
    bool ScanLines(const ChunkVisitor &visit);
    // Scans that went through every line.
    int GetScanCount() const { return m_nScans; }

    int GetChunkSize() const { return m_nChunkSize; }
    // Chunks written to the spill file.
    int GetChunkCount() const { return m_nSpilled; }
    int GetResidentLines() const {
        return static_cast<int>(IsFinished() ? m_chunk.size() : m_pending.Lines());
    }
    bool IsFinished() const { return m_nTotal >= 0; }
    bool Failed() const { return !m_strError.empty(); }
    // Fails the store for a reason of the build's own (a work store of the view that failed).
    void Abandon(const std::string &why) { Fail(why); }
    const std::string &GetError() const { return m_strError; }
    // The private folder; empty until the first spill.
    const std::filesystem::path &GetSpillFolder() const { return m_folder; }

private:
    template <class Texts> int Put(const Texts &texts);
    bool Spill(int chunkNumber);
    bool Load(int chunkNumber);
    int LinesOfChunk(int chunkNumber) const;
    void FailRead(const std::string &why);
    const std::filesystem::path &SpillPath() const { return m_spillPath; }
    bool EnsureFolder();
    void Fail(const std::string &why);

    // The chunk being built, in its spill encoding; after Finish the chunk read last (or the
    // last one, as built).
    ChunkEncoder m_pending;
    SpillWriter m_writer;
    Chunk m_chunk;
    int m_nSpilled = 0;
    std::vector<ChunkPlace> m_places; // of each chunk spilled
    std::uint64_t m_nFileSize = 0;
    int m_nChunkSize;
    int m_nChunkInMemory = 0;
    std::string m_strTag;
    int m_nTotal = -1;
    int m_nLoads = 0;
    int m_nScans = 0;
    std::filesystem::path m_folder;
    std::filesystem::path m_spillPath;
    std::string m_strError;
};

} // namespace orvessa::reports
