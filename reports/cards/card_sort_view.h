#pragma once
// The card sort of the card reports (Cardholder, Authorized Access, and the card state and
// difference reports): report lines ordered by one column, compared on keys of the column's
// first 14 characters, numerically when both keys begin with a digit and byte by byte
// otherwise (so "9" comes before "10" and "Carl" before "bob"). Lines whose keys agree keep
// the order they have in the store.
//
// The sort works on an index of line positions (size_t: any number of lines is sorted) and on
// the keys, never on the lines, which stay in the store; SortLines of the view base orders the
// index through CompareLines and SwapLines. A store of more than one chunk is then copied
// once in sort order into a work file (CSortedLines), so that the lines are read in sort
// order without loading a spill chunk for each line.
#include "reports/cards/sorted_lines.h"
#include "reports/print_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::reports {

inline constexpr std::size_t kCardSortKeyCharacters = 14;

// The first 14 characters of a text (UTF-8: never half a character).
std::string CardSortKey(const std::string &text);
// -1, 0 or 1: the whole numbers the keys begin with when both begin with a digit, else the
// keys byte by byte.
int CompareCardKeys(const std::string &a, const std::string &b);

class CCardSortView : public CPrintView {
    Q_OBJECT
public:
    using CPrintView::CPrintView;
    ~CCardSortView() override;

    // The keys of positions i and j; ties go by store order.
    int CompareLines(int i, int j) override;
    int CompareByText(int i, int j) override;
    int CompareByNumber(int i, int j) override;
    void SwapLines(int i, int j) override;

    // Orders the lines of a finished store by the texts of one column. sections: the first
    // position of each section, ascending; each section is ordered on its own (none: the
    // whole store is one). When the keys cannot be had (no memory, a chunk that cannot be
    // read) the lines stay in store order.
    void SortCardLines(CReportStore &store, std::size_t column, const std::vector<std::size_t> &sections = {});
    // The line at a position of the order (valid until the next call), or null past its end.
    const CStringArray *SortedLine(std::size_t position);
    std::size_t SortedCount() const { return m_pSortIndex.size(); }
    // Forgets the order; done before the store it belongs to goes.
    void DropSort();

    // What tests and benchmarks look at.
    const std::vector<std::size_t> &SortIndex() const { return m_pSortIndex; }
    const CSortedLines *SortedCopy() const { return m_pSortedLines.get(); }

protected:
    // Entry k: the store line at sort position k.
    std::vector<std::size_t> m_pSortIndex;

private:
    // A line's key as the comparisons read it: its first 16 bytes packed big-endian (so two
    // integer comparisons order them as bytes), its leading number, and where it starts
    // (below the digits, a digit, above them), which is what decides between a number and a
    // name. Keys of more than 16 bytes (letters beyond ASCII) keep their whole text aside.
    struct SortKey {
        std::uint64_t high = 0, low = 0;
        long long number = 0;
        std::uint32_t whole = 0; // 1 + index into m_wholeKeys, or 0
        std::uint8_t start = 0;
    };

    static SortKey MakeKey(const std::string &key, std::vector<std::string> &wholeKeys);
    bool ReadKeys(CReportStore &store, std::size_t column, std::vector<std::uint32_t> &sizes);
    void ForgetKeys();

    std::vector<SortKey> m_sortKeys; // by position, moving with it, while a sort runs
    std::vector<std::string> m_wholeKeys;
    CReportStore *m_pSortedStore = nullptr;
    std::unique_ptr<CSortedLines> m_pSortedLines;
};

} // namespace orvessa::reports
