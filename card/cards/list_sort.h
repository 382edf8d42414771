#pragma once
// Sorting of tab-separated list rows by one column, as text or as a number.
#include <cstdint>
#include <string>
#include <vector>

namespace orvessa {

class TListBoxWind;

struct TLwSortInfo {
    static constexpr int CompareText = 1, CompareNumber = 2;

    std::int32_t column = 0;
    std::int32_t compareKind = CompareText;  // any other kind makes every pair equal
    bool ascending = true;
};

class TLwStringDataCompare {
public:
    TLwStringDataCompare() = default;
    virtual ~TLwStringDataCompare() = default;

    // -1, 0 or 1: row 1 before, with or after row 2 by the column the sort info names.
    virtual int Compare(const std::string &row1, const std::string &row2, const TLwSortInfo &info);
    // Field column of the row (nullptr: of the row split last); false, out empty, when the row
    // has no such field.
    virtual bool GetColumnText(const std::string *rowText, int column, std::string &out);

    // Kind 1: one fixed collation, whatever the host's locale: letters by the alphabet whatever
    // their case (after blanks, punctuation and digits), and only then lower case before upper
    // ("banana" < "Banana" < "cherry").
    static int CompareTexts(const std::string &a, const std::string &b);
    // Kind 2: the texts read as atof reads them.
    static int CompareNumbers(const std::string &a, const std::string &b);

private:
    std::string work_;
    std::string separator_ = "\t";
    std::string firstText_, secondText_;
};

// Sorts row texts (fields split at tabs) the same way, before they go into a list window.
void SortRowTexts(std::vector<std::string> &rows, const TLwSortInfo &info);

// Sorts the rows of a list window by the column the sort info names (stable; every row's column
// taken out once), with redraw off meanwhile.
void SortListWindow(TListBoxWind &list, const TLwSortInfo &info);

} // namespace orvessa
