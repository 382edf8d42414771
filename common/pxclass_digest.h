#pragma once
// On the SQL server: the rows of a few tables, named by a list of keys, told as one digest, so
// that a program can learn in one small answer whether rows it read earlier are still as they
// were; and reads that all see one state of the server.
#include "common/pxclass.h"

#include <string>
#include <vector>

// One table's rows in a digest: those whose field is one of the keys, or, with of set, one of
// the values of field value in the rows of the earlier part of that index.
struct pxDigestPart {
    const _pxClass *table = nullptr;
    int field = 0;
    int of = -1;
    int value = -1;
};

// One statement. Any row of the parts changed, come or gone changes the digest (a SHA-256 of
// the transactions that wrote the rows); so may a rewrite of the whole table (VACUUM FULL).
// False off the server or when refused.
// With byRange the parts the keys name take every row whose field lies between the least and
// the greatest key (text fields only, in the byte order the columns sort by): a range scan where
// a list costs a look-up a key, as cheap as the rows it holds, and as sound, as it holds each
// key's rows (a change to another row in it moves the digest too).
bool pxSqlRowsDigest(const std::vector<pxDigestPart> &parts, const std::vector<std::string> &keys,
                     std::string &digest, bool byRange = false);
// How many rows of table have field between least and greatest, counted up to atMost.
bool pxSqlRowsInRange(const _pxClass &table, int field, const std::string &least, const std::string &greatest,
                      long atMost, long &count);

// While it lives, the reads on the main connection see one state of the server (a read-only
// transaction at repeatable read). Held() is false inside a run of changes or a unit of work,
// or when the server refused: the reads then each see their own moment.
class pxSqlSnapshot {
public:
    pxSqlSnapshot();
    ~pxSqlSnapshot();
    pxSqlSnapshot(const pxSqlSnapshot &) = delete;
    pxSqlSnapshot &operator=(const pxSqlSnapshot &) = delete;
    bool Held() const { return held_; }

private:
    bool held_ = false;
};
