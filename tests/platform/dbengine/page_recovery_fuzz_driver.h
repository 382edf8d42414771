#pragma once
// Drives the table engine's damaged-page recovery and row check with the bytes of one input as
// damage to a real table file of a few pages: pairs of (where, how many bytes, the bytes)
// written over it, or with a first byte of 0xFF the input itself as the whole file. Then the
// file's header is read and every row recovered goes through the row check and into a record
// as a rebuild takes it. Whatever comes: a refused file says why; no read or write strays
// (the sanitizers watch); rows handed are counted; progress runs from 0 up to 100. Used by a
// seeded random test and by the libFuzzer target.
#include "platform/dbengine/dbengine.h"
#include "platform/dbengine/internal.h"
#include "platform/dbengine/page_recovery.h"
#include "platform/dbengine/row_check.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class PageRecoveryFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit PageRecoveryFuzzDriver(Failure fail) : fail_(std::move(fail)) {
        std::string folder = (std::filesystem::temp_directory_path() / "orvessa-recovery-fuzz-XXXXXX").string();
        if (mkdtemp(folder.data()))
            dir_ = folder;
        setenv("ORVESSA_SITE_ROOT", dir_.c_str(), 1);
        setenv("ORVESSA_INI", (dir_ / "PRAXON32.INI").c_str(), 1);
        setenv("ORVESSA_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
        makeTemplate();
    }
    ~PageRecoveryFuzzDriver() {
        dbengine::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Run(const std::uint8_t *data, std::size_t size) {
        std::string file = template_;
        if (size > 0 && data[0] == 0xFF) {
            file.assign(reinterpret_cast<const char *>(data) + 1, size - 1);
        } else {
            for (std::size_t at = 0; at + 3 <= size && !file.empty();) {
                const std::size_t where = (std::size_t{data[at]} << 8 | data[at + 1]) * 7 % file.size();
                const std::size_t n = std::min<std::size_t>(data[at + 2] % 16, size - at - 3);
                for (std::size_t i = 0; i < n && where + i < file.size(); ++i)
                    file[where + i] = static_cast<char>(data[at + 3 + i]);
                at += 3 + n;
            }
        }
        const std::string path = (dir_ / "damaged.db").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

        using namespace dbengine::detail;
        const FileHeader header = readFileHeader(path);
        if (!header.tableFile) {
            if (header.why.empty())
                fail_("a file refused without a reason");
            return;
        }
        const Layout layout(desc_);
        RowCheck check(desc_, layout, path, true);
        std::vector<int> cells(desc_.fields.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<int>(i);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(layout.recordSize));
        long taken = 0;
        int lastPercent = -1;
        RecoveryCounts counts;
        recoverRows(
            path, static_cast<int>(desc_.fields.size()),
            [&](const RowValues &row) {
                ++taken;
                if (row.size() != static_cast<int>(desc_.fields.size()) || !check.cellsFit(row, cells))
                    return;
                for (int f = 0; f < row.size(); ++f)
                    storeValue(row[f], desc_, layout, record.data(), f);
                ++fitted_;
            },
            [&](int percent) {
                if (percent < lastPercent || percent < 0 || percent > 100)
                    fail_("progress went from " + std::to_string(lastPercent) + " to " + std::to_string(percent));
                lastPercent = percent;
            },
            counts);
        if (counts.rows != taken)
            fail_(std::to_string(taken) + " rows handed, " + std::to_string(counts.rows) + " counted");
    }

    long fitted() const { return fitted_; }

private:
    void makeTemplate() {
        desc_ = {{{"Name", 'A', 10}, {"Zone", 'A', 4}, {"Count", 'N', 0}, {"Level", 'S', 0}, {"Note", 'A', 60}},
                 2,
                 "Full Name"};
        const std::string path = (dir_ / "door.db").string();
        if (dbengine::createTable(path, desc_) != dbengine::kOk)
            return;
        std::unique_ptr<dbengine::Database> db;
        std::unique_ptr<dbengine::Cursor> c;
        if (dbengine::Database::open(dbengine::OpenMode::readWrite, db) != dbengine::kOk ||
            db->openTable(path, dbengine::OpenMode::readWrite, c) != dbengine::kOk)
            return;
        std::vector<std::uint8_t> rec(c->properties().recordSize);
        c->beginTransaction();
        for (int i = 0; i < 120; ++i) {
            c->initRecord(rec.data());
            c->putText(rec.data(), 1, "Door " + std::to_string(i));
            c->putText(rec.data(), 2, std::to_string(i % 7));
            c->putNumber(rec.data(), 3, i * 1.5);
            c->putShort(rec.data(), 4, i % 300);
            c->putText(rec.data(), 5, std::string(static_cast<std::size_t>(i % 60), 'n'));
            c->insert(rec.data());
        }
        c->commit();
        c.reset();
        db.reset();
        dbengine::shutdown();
        std::ifstream in(path, std::ios::binary);
        template_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Failure fail_;
    std::filesystem::path dir_;
    dbengine::TableDesc desc_;
    std::string template_;
    long fitted_ = 0;
};

} // namespace orvessa::fuzz
