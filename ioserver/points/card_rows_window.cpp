#include "ioserver/points/card_rows_window.h"

#include "common/pxmanager.h"

#include <algorithm>
#include <cstring>

namespace orvessa {

namespace {

constexpr int kWindowRows = 64;
constexpr std::size_t kKeepRows = 64;
// On the server a window and a keep cost a few round trips however many rows they hold; the
// rows' locks are the rows' own, so more of them wait.
constexpr std::size_t kServerWindowRows = 256;
constexpr std::size_t kServerKeepRows = 256;
constexpr auto kKeepAfter = std::chrono::milliseconds(250);

bool sameRow(const pxRecord &a, const pxRecord &b) {
    if (a.numrecs != b.numrecs)
        return false;
    for (int i = 0; i < a.numrecs; ++i)
        if (a.SizeOf(i) != b.SizeOf(i) || std::memcmp(a.Field(i), b.Field(i), static_cast<std::size_t>(a.SizeOf(i))) != 0)
            return false;
    return true;
}

} // namespace

bool CardRowsWindow::Read(pxDoorCard &table, bool held, int batch,
                          const std::function<bool(const pxDoorCardRecord &)> &skip) {
    rows_.clear();
    cards_.clear();
    server_.reset();
    if (UsingSql)
        return readFromServer(table, skip);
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
        checked_ = ReadCardRows(cards, cards_, &rights_);
    else
        ReadCardRowsAhead(cards);
    return !rows_.empty();
}

bool CardRowsWindow::readFromServer(pxDoorCard &table, const std::function<bool(const pxDoorCardRecord &)> &skip) {
    if (pending_.empty()) {
        pxDoorCardRecord row;
        for (const std::string &flag : flagOrder_) {
            const pxConditions flagged{{pxDoorCardRecord::Index("Flags"), flag}};
            for (bool found = table.SelectWhere(row, flagged); found; found = table.SelectNext(row, flagged))
                pending_.push_back(row);
            table.SelectEnd();
        }
    }
    std::vector<std::string> cards;
    while (!pending_.empty() && rows_.size() < kServerWindowRows) {
        if (!skip || !skip(pending_.front())) {
            rows_.push_back(pending_.front());
            cards.emplace_back(rows_.back().Text("Card"));
        }
        pending_.pop_front();
    }
    if (rows_.empty())
        return false;
    // Rows whose cards could not be read ahead are kept a pass at a time, each card read alone.
    server_ = ReadServerCardRights(cards);
    checked_ = server_ != nullptr;
    return true;
}

void CardRowsWindow::Add(const pxDoorCardRecord &row, std::int32_t value) { worked_.push_back({row, value}); }

bool CardRowsWindow::KeepDue(bool ending) {
    if (worked_.empty())
        return false;
    if (ending || !checked_ || worked_.size() >= (UsingSql ? kServerKeepRows : kKeepRows))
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

bool CardRowsWindow::rightsStandOnServer(const std::vector<Worked> &rows) const {
    if (!server_)
        return false;
    const bool ofTheWindow = std::all_of(rows.begin(), rows.end(), [&](const Worked &w) {
        return server_->rows.count(w.row.Text("Card")) != 0;
    });
    if (ofTheWindow && ServerCardRightsStand(*server_))
        return true;
    // Something of the window's cards changed: the rows taken may still stand.
    const CardRowsAhead &cardsWere = server_->rows;
    const CardGroupsAhead &groupsWere = server_->groups;
    std::vector<std::string> cards;
    std::vector<pxCardRecord> now(rows.size());
    std::vector<pxRecord *> keys;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        cards.emplace_back(rows[i].row.Text("Card"));
        now[i].SetText("Number", cards.back());
        keys.push_back(&now[i]);
    }
    std::vector<bool> found;
    CardGroupsAhead groupsNow;
    pxCard table;
    if (!table.FindEach(keys, found) || !ReadCardGroups(cards, groupsNow))
        return false;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const auto was = cardsWere.find(cards[i]);
        const auto groups = groupsWere.find(cards[i]);
        if (was == cardsWere.end() || groups == groupsWere.end() || was->second.has_value() != found[i] ||
            (found[i] && !sameRow(*was->second, now[i])) || groups->second != groupsNow[cards[i]])
            return false;
    }
    return true;
}

bool CardRowsWindow::Check(pxDoorCard &table, const std::vector<Worked> &rows, std::vector<bool> &asRead,
                           bool rowsToo) {
    asRead.assign(rows.size(), true);
    if (UsingSql && checked_ && !rightsStandOnServer(rows)) {
        Clear();
        return false;
    }
    if (UsingSql && !rowsToo)
        return true;
    if (!UsingSql && checked_) {
        std::vector<dbengine::FileVersion> rights;
        if (!CardRightsVersions(rights, false) || rights != rights_) {
            rows_.clear();
            return false;
        }
        long data = 0;
        if (table.DataVersion(data) && data == data_)
            return true;
    }
    // Another connection wrote the table, or it cannot tell (always on the server): only the
    // rows still as read are rewritten.
    if (!UsingSql)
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

// The rows still as read go (on the server told by the delete itself), and their loaded forms
// come over any earlier loaded row of their cards: two statements for all of them.
bool RewriteTogether(pxDoorCard &table, const std::vector<CardRowsWindow::Worked> &rows, const std::vector<bool> &asRead) {
    std::vector<pxDoorCardRecord> pending;
    std::vector<std::size_t> of;
    pending.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (asRead[i]) {
            pending.push_back(rows[i].row);
            of.push_back(i);
        }
    std::vector<pxRecord *> pendingRows;
    for (pxDoorCardRecord &r : pending)
        pendingRows.push_back(&r);
    std::vector<pxDoorCardRecord> loaded(pending.size());
    std::vector<pxRecord *> loadedRows(pending.size(), nullptr);
    for (std::size_t k = 0; k < pending.size(); ++k) {
        const CardRowsWindow::Worked &w = rows[of[k]];
        if (w.value == 0)
            continue; // off the door
        loaded[k].SetText("Flags", "I");
        loaded[k].SetText("Card", w.row.Text("Card"));
        loaded[k].SetNumber("Intervals", w.value);
        loadedRows[k] = &loaded[k];
    }
    if (UsingSql) {
        // One statement, kept whole or not at all, so it needs no run around it.
        std::vector<bool> gone;
        return table.ReplaceRowsAsRead(pendingRows, loadedRows, gone);
    }
    if (!table.DeleteRows(pendingRows))
        return false;
    loadedRows.erase(std::remove(loadedRows.begin(), loadedRows.end(), nullptr), loadedRows.end());
    return table.PutRows(loadedRows);
}

} // namespace orvessa
