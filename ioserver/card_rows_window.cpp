#include "ioserver/card_rows_window.h"

#include <cstring>

namespace orvessa {

namespace {

constexpr int kWindowRows = 64;
constexpr std::size_t kKeepRows = 64;
constexpr auto kKeepAfter = std::chrono::milliseconds(250);

} // namespace

bool CardRowsWindow::Read(pxDoorCard &table, bool held, int batch,
                          const std::function<bool(const pxDoorCardRecord &)> &skip) {
    rows_.clear();
    cards_.clear();
    // Taken before the rows are read: a change made meanwhile counts as made after it.
    checked_ = held && CardRightsVersions(rights_, true) && table.DataVersion(data_);
    const int limit = checked_ ? kWindowRows : batch;
    pxDoorCardRecord row;
    std::vector<std::string> cards;
    table.ReadRowsWhere(row, {}, [&] {
        const bool loaded = std::strcmp(row.Text("Flags"), "I") == 0;
        if (!loaded && skip && skip(row))
            return true;
        rows_.push_back(row);
        if (!loaded)
            cards.emplace_back(row.Text("Card"));
        return static_cast<int>(rows_.size()) < limit && !loaded;
    });
    if (checked_)
        checked_ = ReadCardRows(cards, cards_);
    else
        ReadCardRowsAhead(cards);
    return !rows_.empty();
}

void CardRowsWindow::Add(const pxDoorCardRecord &row, std::int32_t value) { worked_.push_back({row, value}); }

bool CardRowsWindow::KeepDue(bool ending) {
    if (worked_.empty())
        return false;
    if (ending || !checked_ || worked_.size() >= kKeepRows)
        return true;
    // The wait starts at the end of the first pass that leaves rewrites waiting, so that a pass
    // of its own never keeps its rows for its length alone.
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_) {
        waiting_ = true;
        waitingSince_ = now;
        return false;
    }
    return now - waitingSince_ >= kKeepAfter;
}

std::vector<CardRowsWindow::Worked> CardRowsWindow::Take() {
    std::vector<Worked> rows = std::move(worked_);
    worked_.clear();
    waiting_ = false;
    return rows;
}

bool CardRowsWindow::Check(pxDoorCard &table, const std::vector<Worked> &rows, std::vector<bool> &asRead) {
    asRead.assign(rows.size(), true);
    if (checked_) {
        std::vector<dbengine::FileVersion> rights;
        if (!CardRightsVersions(rights, false) || rights != rights_) {
            rows_.clear();
            return false;
        }
        long data = 0;
        if (table.DataVersion(data) && data == data_)
            return true;
    }
    // Another connection wrote the table, or it cannot tell: only the rows still as read are
    // rewritten.
    rows_.clear();
    std::vector<pxDoorCardRecord> now;
    now.reserve(rows.size());
    std::vector<pxRecord *> keys;
    for (const Worked &w : rows)
        keys.push_back(&now.emplace_back(w.row));
    std::vector<bool> found;
    table.FindEach(keys, found);
    for (std::size_t i = 0; i < rows.size(); ++i)
        asRead[i] = found[i] && now[i].Number("Intervals") == rows[i].row.Number("Intervals");
    return true;
}

} // namespace orvessa
