#pragma once
// A finished store's lines in another order, written once into a work file of their own, so
// that reading them in that order reads the file from front to back. Reading a store through a
// sort index instead would load a spill chunk for nearly every line once the store has more
// than one chunk.
//
// The file lies in a private folder (0700) under the system's temporary folder, made 0600,
// and goes with the object. Only the read buffer (64 KiB, or one line when longer) and one
// line are in memory, beside the line positions.
#include "reports/report_line.h"
#include "reports/report_store.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::reports {

// The bytes a line takes in the work file.
std::uint32_t EncodedLineSize(const CStringArray &line);

class CSortedLines {
public:
    // order[k] is the store line read k-th; sizes[i] is EncodedLineSize of store line i (the
    // caller's pass over the lines measured them). A work file that cannot be written, or a
    // store line that cannot be read, leaves the object failed with the reason.
    CSortedLines(CReportStore &store, const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes);
    ~CSortedLines();
    CSortedLines(const CSortedLines &) = delete;
    CSortedLines &operator=(const CSortedLines &) = delete;

    std::size_t GetCount() const { return m_offsets.empty() ? 0 : m_offsets.size() - 1; }
    // The line read position-th, valid until the next GetAt; null past the end or when the
    // work file cannot be read back.
    const CStringArray *GetAt(std::size_t position);
    // Reads of the work file since it was written.
    int GetReadCount() const { return m_nReads; }
    bool Failed() const { return !m_strError.empty(); }
    const std::string &GetError() const { return m_strError; }

private:
    bool MakeFile();
    bool Scatter(CReportStore &store, const std::vector<std::size_t> &order);
    bool Fill(std::uint64_t from, std::uint64_t atLeast);
    void Fail(const std::string &why);

    std::vector<std::uint64_t> m_offsets; // by position, and the file's end
    std::filesystem::path m_folder;
    int m_fd = -1;
    std::string m_buffer;
    std::uint64_t m_bufferStart = 0;
    CStringArray m_line;
    int m_nReads = 0;
    std::string m_strError;
};

} // namespace orvessa::reports
