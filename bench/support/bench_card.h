#pragma once
// The card-like table the table-layer benchmarks use: Number A10 + Site A4 (key), Holder A30,
// Level N, Zone A2. Its name strings are id..id+5; each benchmark registers its own ids.
#include "common/pxclass.h"
#include "common/pxrecord.h"

#include <cstdio>

class pxBenchCard : public pxClass {
public:
    explicit pxBenchCard(int id) : pxClass(id, 5, 2) {
        const char types[] = {'A', 'A', 'A', 'N', 'A'};
        const int sizes[] = {10, 4, 30, 8, 2};
        for (int i = 0; i < 5; ++i)
            SetField(i, id + 1 + i, types[i], sizes[i]);
    }
};

class pxBenchCardRecord : public pxRecord {
public:
    char Number[11] = {}, Site[5] = {}, Holder[31] = {};
    double Level = 0;
    char Zone[3] = {};
    pxBenchCardRecord() : pxRecord(5) {
        SetField(0, Number, sizeof Number, 'A');
        SetField(1, Site, sizeof Site, 'A');
        SetField(2, Holder, sizeof Holder, 'A');
        SetField(3, &Level, sizeof Level, 'N');
        SetField(4, Zone, sizeof Zone, 'A');
    }
};

// Row n of the benchmark data: distinct numbers, three sites, ten levels, eight zones.
inline void fillRow(int n, char *number, char *site, char *holder, double &level, char *zone) {
    std::snprintf(number, 11, "%08d", n);
    std::snprintf(site, 5, "S%c", static_cast<char>('0' + n % 3));
    std::snprintf(holder, 31, "Holder number %d", n);
    level = n % 10;
    std::snprintf(zone, 3, "Z%c", static_cast<char>('0' + n % 8));
}

inline void fillRow(int n, pxBenchCardRecord &row) {
    fillRow(n, row.Number, row.Site, row.Holder, row.Level, row.Zone);
}

// Reads the rows of zone "Z3" (an eighth of the data) through a condition query, in key order,
// and answers how many came.
inline int readZoneRows(pxBenchCard &cards) {
    pxBenchCardRecord row;
    const pxConditions zone{{4, "Z3"}};
    int rows = 0;
    for (bool found = cards.SelectWhere(row, zone); found; found = cards.SelectNext(row, zone))
        ++rows;
    cards.SelectEnd();
    return rows;
}
