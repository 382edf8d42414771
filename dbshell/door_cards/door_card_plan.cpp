#include "dbshell/door_cards/door_card_plan.h"

#include "common/pxunit.h"
#include "platform/dbengine/dbengine.h"
#include "tables/card_table_names.h"
#include "tables/door_cards.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <future>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace orvessa {

namespace {

// Texts in the journal: a tab separates, a line ends; both (and the escape) are escaped.
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '\t' || c == '\n')
            out += c == '%' ? "%25" : c == '\t' ? "%09" : "%0A";
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            return fields;
        at = tab + 1;
    }
}

} // namespace

std::shared_ptr<const DoorCardPlan::Cards> DoorCardPlan::Shared(Cards cards) {
    for (const auto &set : sets_)
        if (set->size() == cards.size() && *set == cards)
            return set;
    sets_.push_back(std::make_shared<const Cards>(std::move(cards)));
    return sets_.back();
}

void DoorCardPlan::Add(const CardTextList &cards, const CardTextList &doors, bool add) {
    if (cards.IsEmpty() || doors.IsEmpty())
        return;
    Cards list;
    list.reserve(cards.GetItemsInContainer());
    for (const nstring &card : cards)
        list.emplace_back(card.Text());
    Step step;
    step.cards = Shared(std::move(list));
    for (const nstring &door : doors)
        step.doors.emplace_back(door.Text());
    step.add = add;
    steps_.push_back(std::move(step));
}

std::vector<std::string> DoorCardPlan::Doors() const {
    std::vector<std::string> doors;
    std::unordered_set<std::string> seen;
    for (const Step &step : steps_)
        for (const std::string &door : step.doors)
            if (seen.insert(door).second)
                doors.push_back(door);
    return doors;
}

// "sets" n, a line per card set; "steps" m, a line per step: add, its set, its doors.
std::string DoorCardPlan::Text() const {
    std::string text = "sets\t" + std::to_string(sets_.size()) + "\n";
    std::map<const Cards *, std::size_t> index;
    for (const auto &set : sets_) {
        index[set.get()] = index.size();
        std::string line;
        for (const std::string &card : *set)
            (line += escaped(card)) += '\t';
        if (!line.empty())
            line.pop_back();
        text += line + "\n";
    }
    text += "steps\t" + std::to_string(steps_.size()) + "\n";
    for (const Step &step : steps_) {
        text += std::string(step.add ? "1" : "0") + "\t" + std::to_string(index[step.cards.get()]);
        for (const std::string &door : step.doors)
            text += "\t" + escaped(door);
        text += "\n";
    }
    return text;
}

bool DoorCardPlan::FromText(const std::string &text) {
    steps_.clear();
    sets_.clear();
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    std::size_t line = 0;
    auto counted = [&](const char *name, std::size_t &count) {
        if (line >= lines.size())
            return false;
        const auto fields = fieldsOf(lines[line++]);
        if (fields.size() != 2 || fields[0] != name)
            return false;
        count = std::stoul(std::string(fields[1]));
        return line + count <= lines.size();
    };
    std::size_t sets = 0, steps = 0;
    if (!counted("sets", sets))
        return false;
    for (std::size_t i = 0; i < sets; ++i) {
        Cards cards;
        if (!lines[line].empty())
            for (std::string_view card : fieldsOf(lines[line]))
                cards.push_back(unescaped(card));
        ++line;
        sets_.push_back(std::make_shared<const Cards>(std::move(cards)));
    }
    if (!counted("steps", steps))
        return false;
    for (std::size_t i = 0; i < steps; ++i) {
        const auto fields = fieldsOf(lines[line++]);
        if (fields.size() < 3)
            return false;
        const std::size_t set = std::stoul(std::string(fields[1]));
        if (set >= sets_.size())
            return false;
        Step step;
        step.add = fields[0] == "1";
        step.cards = sets_[set];
        for (std::size_t f = 2; f < fields.size(); ++f)
            step.doors.push_back(unescaped(fields[f]));
        steps_.push_back(std::move(step));
    }
    return line == lines.size();
}

// ---- making the plan ----

namespace {

// A card's rows at one door: flag and intervals, at most one row per flag.
struct CardRows {
    std::array<char, 4> flags{};
    std::array<std::int32_t, 4> intervals{};
    std::uint8_t count = 0;

    int Find(char flag) const {
        for (int i = 0; i < count; ++i)
            if (flags[i] == flag)
                return i;
        return -1;
    }
    bool Has(char flag) const { return Find(flag) >= 0; }
    // A row of that flag there stays as it is.
    void Put(char flag, std::int32_t value) {
        if (Has(flag) || count == flags.size())
            return;
        flags[count] = flag;
        intervals[count++] = value;
    }
    void Erase(char flag) {
        const int i = Find(flag);
        if (i < 0)
            return;
        --count;
        flags[i] = flags[count];
        intervals[i] = intervals[count];
    }
};

struct CardAtDoor {
    CardRows now, was; // was: as read, for the cards a step touched
    bool touched = false;
};

// AddDoorCard on the rows as they stand: an "F" row comes (one there stays), the "I" row
// (else the "D" row) goes.
void addCard(CardRows &rows) {
    const char from = rows.Has('I') ? 'I' : rows.Has('D') ? 'D' : 0;
    rows.Put('F', 0);
    if (from)
        rows.Erase(from);
}

// MarkDoorCard: the "I" row (else the "F" row) becomes a "D" row with its intervals (a "D"
// row there stays).
void markCard(CardRows &rows) {
    for (char from : {'I', 'F'})
        if (const int i = rows.Find(from); i >= 0) {
            rows.Put('D', rows.intervals[i]);
            rows.Erase(from);
            return;
        }
}

} // namespace

bool DoorCardWork::ApplyDoorPlan(const std::string &door, const std::vector<const DoorCardStep *> &steps) {
    const auto number = DoorOfRow(door);
    if (!number) {
        std::fprintf(stderr, "orvessa: door cards: \"%s\" is not a door number; its cards were not written\n",
                     door.c_str());
        return false;
    }
    pxDoorCard table(*number);
    table.CreateWhenMissing();
    // The door's rows are read and written under its write lock: no other program changes
    // them between.
    if (!table.BeginChanges())
        return false;
    std::unordered_map<std::string, CardAtDoor> cards;
    const int flagsField = pxDoorCardRecord::Index("Flags"), cardField = pxDoorCardRecord::Index("Card");
    auto take = [&cards](std::string card, char flag, double intervals) {
        cards[std::move(card)].now.Put(flag, static_cast<std::int32_t>(std::trunc(intervals)));
    };
    bool read = true;
    if (table.UsesSql()) {
        // On the main connection: within a unit the server's transaction may have made the
        // table, which a query connection cannot see yet. A read the server refused spoils the
        // unit's transaction: the writes after it fail.
        const int intervalsField = pxDoorCardRecord::Index("Intervals");
        table.GetFieldRowsWhere({flagsField, cardField, intervalsField}, {{cardField, "", true}},
                                [&](const std::vector<std::string> &texts) {
                                    take(texts[1], texts[0].empty() ? ' ' : texts[0][0], std::atof(texts[2].c_str()));
                                });
    } else {
        pxDoorCardRecord row;
        read = table.ReadRowsWhere(row, {}, [&] {
            take(pxText(row, cardField), pxText(row, flagsField)[0], row.Number("Intervals"));
            return true;
        });
    }
    if (!read) {
        table.CancelChanges();
        return false;
    }
    std::vector<std::pair<const std::string *, CardAtDoor *>> touched;
    // With one step at the door, a card it adds that has no row there just gets its "F" row
    // (the step's cards are a set): no entry is made for it.
    const bool oneStep = steps.size() == 1;
    std::vector<const std::string *> fresh;
    for (const DoorCardStep *step : steps)
        for (const std::string &card : *step->cards) {
            if (card.empty())
                continue;
            auto found = cards.find(card);
            if (found == cards.end()) {
                if (!step->add)
                    continue;
                if (oneStep) {
                    fresh.push_back(&card);
                    continue;
                }
                found = cards.emplace(card, CardAtDoor{}).first;
            }
            CardAtDoor &at = found->second;
            if (!at.touched) {
                at.touched = true;
                at.was = at.now;
                touched.emplace_back(&found->first, &at);
            }
            (step->add ? addCard : markCard)(at.now);
        }
    // The rows that go one by one on a table file; the rows that come (and on the SQL server
    // those that go too) a batch at a time, a few statements a door, in records used again.
    const bool sql = table.UsesSql();
    constexpr std::size_t kBatch = 500;
    std::vector<pxDoorCardRecord> coming(kBatch), going(sql ? kBatch : 0);
    std::size_t comingCount = 0, goingCount = 0;
    bool written = true;
    pxDoorCardRecord one;
    auto flush = [&](std::vector<pxDoorCardRecord> &records, std::size_t &count, bool insert) {
        std::vector<pxRecord *> rows;
        for (std::size_t i = 0; i < count; ++i)
            rows.push_back(&records[i]);
        written = written && (rows.empty() || (insert ? table.InsertRows(rows) : table.DeleteRows(rows)));
        count = 0;
    };
    auto write = [&](const std::string &card, char flag, std::int32_t intervals, bool insert) {
        const bool batched = insert || sql;
        std::vector<pxDoorCardRecord> &records = insert ? coming : going;
        std::size_t &count = insert ? comingCount : goingCount;
        pxDoorCardRecord &changed = batched ? records[count++] : one;
        changed.SetText("Flags", std::string(1, flag));
        changed.SetText("Card", card);
        changed.SetNumber("Intervals", intervals);
        if (!batched)
            written = written && table.Delete(changed);
        else if (count == kBatch)
            flush(records, count, insert);
    };
    // The rows that go first (a row whose intervals change goes and comes again), then the new.
    for (const auto &[card, at] : touched)
        for (int i = 0; i < at->was.count; ++i)
            if (const int kept = at->now.Find(at->was.flags[i]);
                kept < 0 || at->now.intervals[kept] != at->was.intervals[i])
                write(*card, at->was.flags[i], at->was.intervals[i], false);
    flush(going, goingCount, false);
    for (const auto &[card, at] : touched)
        for (int i = 0; i < at->now.count; ++i)
            if (const int had = at->was.Find(at->now.flags[i]);
                had < 0 || at->was.intervals[had] != at->now.intervals[i])
                write(*card, at->now.flags[i], at->now.intervals[i], true);
    for (const std::string *card : fresh)
        write(*card, 'F', 0, true);
    flush(coming, comingCount, true);
    if (!written) {
        table.CancelChanges();
        return false;
    }
    return table.EndChanges();
}

namespace {

// Runs work for each item, a few at a time: each mostly waits for the disk.
template <typename Item, typename Work> void severalAtOnce(const std::vector<Item> &items, Work work) {
    constexpr std::size_t kAtOnce = 8;
    for (std::size_t from = 0; from < items.size(); from += kAtOnce) {
        std::vector<std::future<void>> running;
        for (std::size_t i = from; i < std::min(items.size(), from + kAtOnce); ++i)
            running.push_back(std::async(std::launch::async, [&work, &item = items[i]] { work(item); }));
        for (auto &one : running)
            one.get();
    }
}

std::vector<std::string> doorPaths(const std::vector<std::string> &doors) {
    std::vector<std::string> paths;
    for (const std::string &door : doors)
        if (const auto number = DoorOfRow(door))
            paths.push_back(pxDoorCard(*number).FullPath());
    return paths;
}

} // namespace

void DoorCardWork::ApplyPlan(const DoorCardPlan &plan, int opcode) {
    const std::vector<std::string> doors = plan.Doors();
    // A door table at rest goes to write-ahead logging at its first write: all of them at once
    // beforehand, rather than one after another.
    if (!doors.empty() && !pxDoorCard(0).UsesSql()) {
        std::vector<std::string> paths;
        for (const std::string &door : doors)
            if (const auto number = DoorOfRow(door)) {
                pxDoorCard table(*number);
                table.CreateWhenMissing();
                paths.push_back(table.FullPath());
            }
        severalAtOnce(paths, [](const std::string &path) { dbengine::prepareForWrites(path); });
    }
    std::unordered_map<std::string, std::vector<const DoorCardPlan::Step *>> stepsAt;
    for (const DoorCardPlan::Step &step : plan.Steps())
        for (const std::string &door : step.doors)
            stepsAt[door].push_back(&step);
    const int n = static_cast<int>(doors.size());
    int k = 0;
    SortedStringSet done;
    for (const std::string &door : doors) {
        progress_.SetCountText("UPDATING CARDS\n\nDoor ", ++k, n);
        progress_.SetProgress(k, n);
        if (ApplyDoorPlan(door, stepsAt[door])) {
            done.Add(nstring(door.c_str()));
        } else {
            if (!refused_)
                std::fprintf(stderr, "orvessa: door cards: the changes at door %s were refused\n", door.c_str());
            refused_ = true;
        }
        // Between doors no door's group of writes is open: the messages may go.
        if (pumping_)
            pumping_ = progress_.PumpMessages();
    }
    if (opcode != 0 && SendAllowed())
        QueueDoorDownloads(done, opcode);
}

// ---- the unit's finishing work ----

bool SyncPlanDoors(const DoorCardPlan &plan) {
    if (pxDoorCard(0).UsesSql())
        return true;
    std::atomic<bool> synced{true};
    severalAtOnce(doorPaths(plan.Doors()), [&synced](const std::string &path) {
        if (dbengine::syncTable(path) != dbengine::kOk)
            synced = false;
    });
    return synced;
}

void RegisterDoorCardFinisher() {
    pxUnit::RegisterFinisher(kDoorCardFinisher, [](const std::string &text) {
        DoorCardPlan plan;
        if (!plan.FromText(text)) {
            std::fprintf(stderr, "orvessa: a unit's door-card changes cannot be read; they are left\n");
            return false;
        }
        DoorCardProgress quiet;
        bool written = false;
        {
            DoorCardWork work(quiet);
            work.ApplyPlan(plan, kReadDoorCardOpcode);
            written = work.AllWritten();
        }
        return written && SyncPlanDoors(plan);
    });
}

} // namespace orvessa
