#pragma once
// Rows read out of a table file page by page, for a rebuild. SQLite's own reads stop at the
// first damaged page; this reads the file's pages as the file format lays them out: the rows
// table's tree as far as its pages make sense, then every index page that no tree reaches
// (the children of a damaged page) whose rows have the table's shape. Pages on the free list
// are never read, so rows deleted long ago do not come back.
#include "platform/dbengine/row_check.h"

#include <functional>
#include <string>

namespace orvessa::dbengine::detail {

// What the first page of a file says of it.
struct FileHeader {
    int pageSize = 0;
    long long pageCount = 0; // whole pages the file holds
    bool tableFile = false;  // an SQLite file marked as a table file, with its first page whole
    std::string why;         // when it is not
};
FileHeader readFileHeader(const std::string &hostPath);

struct RecoveryCounts {
    long rows = 0;       // rows handed on
    long unreadable = 0; // cells of the table's pages that held no readable row
};

// Hands every readable row of the rows table of the file at hostPath to take (the columns as
// stored, in key order where the tree is whole), with its column count unchecked against the
// table; progress gets the share of pages read, 0 to 100. Fails only when the file cannot be
// read at all.
Result recoverRows(const std::string &hostPath, int fieldCount, const std::function<void(const RowValues &)> &take,
                   const std::function<void(int)> &progress, RecoveryCounts &counts);

} // namespace orvessa::dbengine::detail
