#pragma once
// Loads benchmark rows straight through the table engine, in one transaction: loading is set-up,
// not what a benchmark measures. putRow(cursor, record, n) fills row n's fields.
#include "platform/dbengine/dbengine.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

template <typename PutRow> void loadThroughEngine(const std::string &fullPath, int rows, PutRow putRow) {
    using namespace orvessa::dbengine;
    std::unique_ptr<Database> db;
    Database::open(OpenMode::readWrite, db);
    std::unique_ptr<Cursor> c;
    db->openTable(fullPath, OpenMode::readWrite, c);
    std::vector<std::uint8_t> record(c->properties().recordSize);
    c->beginTransaction();
    for (int n = 0; n < rows; ++n) {
        c->initRecord(record.data());
        putRow(*c, record.data(), n);
        c->insert(record.data());
    }
    c->commit();
}

// Removes a table file whole, as the programs remove one: the idle handles let go first, then
// the file with its -wal, -shm and journal. A -wal left behind would bring its rows back into
// the next file made under the name.
inline void removeTableFile(const std::filesystem::path &file) {
    orvessa::dbengine::shutdown();
    std::error_code ec;
    for (const char *side : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file.string() + side, ec);
}
