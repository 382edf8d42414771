#pragma once
// The card sort of the card reports (Cardholder, Authorized Access, and the card state and
// difference reports): report lines ordered by one column, compared on keys of the column's
// first 14 characters, numerically when both keys begin with a digit and byte by byte
// otherwise (so "9" comes before "10" and "Carl" before "bob"). Lines whose keys agree keep
// the order they have in the store.
//
// The sort works on an index of line positions (size_t: any number of lines is sorted) and on
// the keys, never on the lines, which stay in the store; the quicksort of SortLines orders the
// index through CompareLines and SwapLines. The keys are taken in one scan of the store's
// spill file (no line is loaded or made). A store of more than one chunk is then copied once
// in sort order into a work file (CSortedLines), so that the lines are read in sort order
// without loading a spill chunk for each line.
#include "reports/cards/sorted_lines.h"
#include "reports/print_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

    // The keys of positions i and j; ties go by store order. Final, so that the sort runs
    // SortLines' quicksort on them without a virtual call per compare.
    int CompareLines(int i, int j) final;
    int CompareByText(int i, int j) final;
    int CompareByNumber(int i, int j) final;
    void SwapLines(int i, int j) final;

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
    // What moves with a position while a sort runs: the line's key as two order words, which
    // alone decide between nearly all keys, and the store line. The first order word of a key
    // that begins with a digit is "0" in the top byte and the key's leading number below it
    // (14 digits fit in 56 bits), of any other key (a name) its first 8 bytes big-endian: a
    // name below the digits thus comes before every number and one above them after it, as
    // their first bytes do. The second is a name's next 8 bytes, 0 for a number. A name of
    // more than 16 bytes (letters beyond ASCII) keeps its whole text aside.
    struct SortEntry {
        std::uint64_t order = 0, next = 0;
        std::uint32_t line = 0;  // a store's lines are counted in int
        std::uint32_t whole = 0; // 1 + index into m_wholeKeys, or 0
    };

    SortEntry MakeKey(std::size_t line, std::string_view key);
    int CompareNames(const SortEntry &a, const SortEntry &b) const;
    int CompareStoredKeys(std::size_t a, std::size_t b);
    // CompareLines on two entries, for the sort to have inline.
    int CompareEntries(const SortEntry &a, const SortEntry &b) const;
    int CompareTies(const SortEntry &a, const SortEntry &b) const;
    bool ReadKeys(CReportStore &store, std::size_t column, std::vector<std::uint32_t> &sizes);
    void ForgetKeys();
    void WriteSortedCopy(CReportStore &store, const std::vector<std::uint32_t> &sizes,
                         std::unique_ptr<CSortedLines> work);

    std::vector<SortEntry> m_sortEntries; // by position, while a sort runs
    std::vector<std::string> m_wholeKeys;
    CReportStore *m_pSortedStore = nullptr;
    std::size_t m_nSortColumn = 0;
    std::unique_ptr<CSortedLines> m_pSortedLines;
};

} // namespace orvessa::reports
