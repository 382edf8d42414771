#include "ioserver/points/card_rights.h"

#include "common/pxclass_digest.h"
#include "common/pxmanager.h"
#include "common/timedate.h"
#include "ioserver/panels/panel_rows.h"
#include "platform/dbengine/write_count.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace orvessa {

namespace {

bool statusIs(const pxCardRecord &card, char letter) {
    return std::toupper(static_cast<unsigned char>(card.Text("Status")[0])) == letter;
}

void addOnce(std::vector<std::string> &list, const std::string &text) {
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

// The first second of the day a "%m/%d/%y" text names; its last second for an end date, so
// that a card stays valid through the whole of its last day. A two-digit year is read in the
// window around this year, so that an end date of "12/31/40" is one to come.
timedate::Seconds dayBound(const char *text, bool end) {
    timedate day;
    day.ParseNearToday(text);
    const timedate::Seconds start = day.StartOfDay();
    return end ? start + timedate::kSecondsPerDay - 1 : start;
}

// The rows of the three tables by card and by card group, in each table's key order, so that
// a card's groups come in the order its queries would give them.
class GroupRows {
public:
    bool Refresh() {
        // The files are looked at again only after a short while: every door's pass of a tick
        // would look otherwise. Rows worked from groups read before a change are not kept, as the
        // keep compares the versions they were read at with the files themselves.
        const auto now = std::chrono::steady_clock::now();
        if (valid_ && now - checkedAt_ < kLookAgainAfter)
            return true;
        checkedAt_ = now;
        pxCardAG cardAG;
        pxCardGroups cardGroups;
        pxAGCG links;
        const _pxClass *tables[] = {&cardAG, &cardGroups, &links};
        std::vector<dbengine::FileVersion> versions(3);
        bool known = true;
        for (std::size_t i = 0; i < 3; ++i)
            known = dbengine::fileVersion(tables[i]->FullPath(), versions[i]) && known;
        if (known && valid_ && versions == versions_)
            return true;
        valid_ = false;
        if (!known)
            return false;
        direct_.clear();
        cardGroups_.clear();
        links_.clear();
        const bool read = readPairs<pxCardAGRecord>(cardAG, pxCardAGRecord::Index("Card"),
                                                    pxCardAGRecord::Index("Access Group"), direct_) &&
                          readPairs<pxCardGroupsRecord>(cardGroups, pxCardGroupsRecord::Index("Number"),
                                                        pxCardGroupsRecord::Index("Name"), cardGroups_) &&
                          readPairs<pxAGCGRecord>(links, pxAGCGRecord::Index("CGName"),
                                                  pxAGCGRecord::Index("AGName"), links_);
        versions_ = std::move(versions);
        valid_ = read;
        return valid_;
    }
    std::vector<std::string> Of(const std::string &card) const { return GroupsOf(card, direct_, cardGroups_, links_); }
    // The group files as a keep found them: when one moved, the next pass reads the rows again
    // at once, so that the rows the keep turned away are worked from the new ones.
    void Seen(const std::vector<dbengine::FileVersion> &now) {
        if (now != versions_)
            checkedAt_ = {};
    }
    int passes = 0;
    // The versions the rows were read at, when they are in use.
    const std::vector<dbengine::FileVersion> *Versions() const { return valid_ ? &versions_ : nullptr; }

    using Pairs = std::unordered_map<std::string, std::vector<std::string>>;
    // A card's groups: its direct ones, then those of its card groups, each once, in the
    // tables' key order, as the queries of CardAccessGroups::Of give them.
    static std::vector<std::string> GroupsOf(const std::string &card, const Pairs &direct, const Pairs &cardGroups,
                                             const Pairs &links) {
        std::vector<std::string> groups;
        if (auto found = direct.find(card); found != direct.end())
            for (const std::string &group : found->second)
                addOnce(groups, group);
        std::vector<std::string> itsCardGroups;
        if (auto found = cardGroups.find(card); found != cardGroups.end())
            for (const std::string &group : found->second)
                addOnce(itsCardGroups, group);
        for (const std::string &cardGroup : itsCardGroups)
            if (auto found = links.find(cardGroup); found != links.end())
                for (const std::string &group : found->second)
                    addOnce(groups, group);
        return groups;
    }

private:
    static constexpr auto kLookAgainAfter = std::chrono::milliseconds(10);
    std::chrono::steady_clock::time_point checkedAt_{};

    // Every row's two fields, the second listed under the first, in key order.
    template <class Record> static bool readPairs(_pxClass &table, int key, int value, Pairs &pairs) {
        Record row;
        return table.ReadRowsWhere(row, {}, [&] {
            pairs[pxText(row, key)].emplace_back(pxText(row, value));
            return true;
        });
    }

    bool valid_ = false;
    std::vector<dbengine::FileVersion> versions_;
    Pairs direct_, cardGroups_, links_;
};

GroupRows &sharedGroupRows() {
    static GroupRows rows;
    return rows;
}

bool groupRowsInUse = false;

// The pass's card rows read ahead, found or not.
std::unordered_map<std::string, std::optional<pxCardRecord>> &cardRowsAhead() {
    static std::unordered_map<std::string, std::optional<pxCardRecord>> rows;
    return rows;
}

const CardRowsAhead *longerRowsAhead = nullptr; // a door's, until the pass ends
const CardGroupsAhead *groupsAhead = nullptr;     // the same, on the SQL server

// The card rows read on table files at one version of the card file, for every door: a full
// load sends each card to each door, and a row found here is a copy instead of a seek. A row
// read just after a change is filed under the version before it, which the next look no
// longer finds (versions only move on), so the rows go as soon as the file has changed.
struct SharedCardRows {
    bool known = false;
    dbengine::FileVersion version;
    CardRowsAhead rows;
};
SharedCardRows &sharedCardRows() {
    static SharedCardRows rows;
    return rows;
}
constexpr std::size_t kSharedCardRows = 200000; // past it, they start again
constexpr std::size_t kCardFileVersion = 3;      // "card", in CardRightsVersions' order

// The rows of table whose key field is one of keys: the value field listed under the key,
// in key order. False when the query was refused.
bool readPairsOf(_pxClass &table, int key, int value, const std::vector<std::string> &keys, GroupRows::Pairs &pairs) {
    if (keys.empty())
        return true;
    return table.GetFieldRowsWhere({key, value}, {pxCondition::OneOf(key, keys)},
                                   [&](const std::vector<std::string> &row) { pairs[row[0]].push_back(row[1]); }) ||
           table.LastResult() != dbengine::kFailure;
}

bool findCardRow(const std::string &card, pxCardRecord &row) {
    for (const CardRowsAhead *ahead : {longerRowsAhead, static_cast<const CardRowsAhead *>(&cardRowsAhead())}) {
        if (!ahead)
            continue;
        if (auto found = ahead->find(card); found != ahead->end()) {
            if (!found->second)
                return false;
            row = *found->second;
            return true;
        }
    }
    return FindCardRow(card, row);
}

} // namespace

void ReadCardRowsAhead(const std::vector<std::string> &cards) {
    if (sharedGroupRows().passes != 0)
        ReadCardRows(cards, cardRowsAhead());
}

bool ReadCardRows(const std::vector<std::string> &cards, CardRowsAhead &ahead,
                  const std::vector<dbengine::FileVersion> *rights) {
    if (cards.empty())
        return false;
    SharedCardRows *shared = nullptr;
    if (rights && rights->size() > kCardFileVersion) {
        shared = &sharedCardRows();
        const dbengine::FileVersion &now = (*rights)[kCardFileVersion];
        if (!shared->known || !(shared->version == now) || shared->rows.size() > kSharedCardRows) {
            shared->rows.clear();
            shared->version = now;
            shared->known = true;
        }
    }
    std::vector<std::string> unread;
    for (const std::string &card : cards) {
        if (shared)
            if (auto known = shared->rows.find(card); known != shared->rows.end()) {
                ahead[card] = known->second;
                continue;
            }
        unread.push_back(card);
    }
    if (unread.empty())
        return true;
    // Read straight into the map's rows (its nodes stay where they are).
    std::vector<pxRecord *> keys;
    std::vector<std::optional<pxCardRecord> *> slots;
    keys.reserve(unread.size());
    slots.reserve(unread.size());
    for (const std::string &card : unread) {
        auto slot = ahead.try_emplace(card).first;
        slot->second.emplace();
        slot->second->SetText("Number", card);
        keys.push_back(&*slot->second);
        slots.push_back(&slot->second);
    }
    std::vector<bool> found;
    pxCard table;
    if (!table.FindEach(keys, found)) {
        for (const std::string &card : cards)
            ahead.erase(card);
        return false; // each is read when it is asked for
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!found[i])
            slots[i]->reset();
        if (shared)
            shared->rows[unread[i]] = *slots[i];
    }
    return true;
}

void UseCardRowsAhead(const CardRowsAhead &rows) {
    if (sharedGroupRows().passes != 0)
        longerRowsAhead = &rows;
}

bool ReadCardGroups(const std::vector<std::string> &cards, CardGroupsAhead &ahead) {
    ahead.clear();
    if (!UsingSql)
        return false;
    GroupRows::Pairs direct, cardGroups, links;
    pxCardAG cardAG;
    pxCardGroups groups;
    pxAGCG agcg;
    if (!readPairsOf(cardAG, pxCardAGRecord::Index("Card"), pxCardAGRecord::Index("Access Group"), cards, direct) ||
        !readPairsOf(groups, pxCardGroupsRecord::Index("Number"), pxCardGroupsRecord::Index("Name"), cards,
                     cardGroups))
        return false;
    std::vector<std::string> names;
    for (const auto &[card, its] : cardGroups)
        for (const std::string &name : its)
            addOnce(names, name);
    if (!readPairsOf(agcg, pxAGCGRecord::Index("CGName"), pxAGCGRecord::Index("AGName"), names, links))
        return false;
    for (const std::string &card : cards)
        ahead[card] = GroupRows::GroupsOf(card, direct, cardGroups, links);
    return true;
}

namespace {

bool serverRightsDigest(const std::vector<std::string> &cards, std::string &digest, bool byRange) {
    pxCard card;
    pxCardAG cardAG;
    pxCardGroups cardGroups;
    pxAGCG links;
    return pxSqlRowsDigest({{&card, pxCardRecord::Index("Number")},
                            {&cardAG, pxCardAGRecord::Index("Card")},
                            {&cardGroups, pxCardGroupsRecord::Index("Number")},
                            {&links, pxAGCGRecord::Index("CGName"), 2, pxCardGroupsRecord::Index("Name")}},
                           cards, digest, byRange);
}

// A window's cards are most often a run of the card table (a full load's pending rows come in key
// order): its digest then takes their range, one index scan where a list is a look-up a card. A
// range holding many more cards than the window (a door with few cards of many) takes the list.
bool cardsAreARun(const std::vector<std::string> &cards) {
    const auto [least, greatest] = std::minmax_element(cards.begin(), cards.end());
    const long atMost = 2 * static_cast<long>(cards.size());
    long inRange = 0;
    return pxSqlRowsInRange(pxCard(), pxCardRecord::Index("Number"), *least, *greatest, atMost + 1, inRange) &&
           inRange <= atMost;
}

// The windows' rights read in a snapshot, by their cards; bounded by the rows they hold.
struct ServerRightsShared {
    std::unordered_map<std::string, std::shared_ptr<const ServerCardRights>> byCards;
    std::size_t rows = 0;
};
ServerRightsShared &serverRightsShared() {
    static ServerRightsShared shared;
    return shared;
}

std::string cardsKey(const std::vector<std::string> &cards) {
    std::string key;
    for (const std::string &card : cards) {
        key += card;
        key += '\0';
    }
    return key;
}

} // namespace

std::shared_ptr<const ServerCardRights> ReadServerCardRights(const std::vector<std::string> &cards) {
    if (!UsingSql || cards.empty())
        return nullptr;
    ServerRightsShared &shared = serverRightsShared();
    const std::string key = cardsKey(cards);
    if (auto known = shared.byCards.find(key); known != shared.byCards.end()) {
        std::string now;
        if (serverRightsDigest(cards, now, known->second->byRange) && now == known->second->digest)
            return known->second;
        shared.rows -= known->second->cards.size();
        shared.byCards.erase(known);
    }
    auto rights = std::make_shared<ServerCardRights>();
    rights->cards = cards;
    {
        // The digest first: were a row to change between the reads outside a snapshot, the
        // digest is the older one, so the check finds the change and compares row by row.
        const pxSqlSnapshot snapshot;
        rights->byRange = cardsAreARun(cards);
        if (!serverRightsDigest(cards, rights->digest, rights->byRange) || !ReadCardRows(cards, rights->rows) ||
            !ReadCardGroups(cards, rights->groups))
            return nullptr;
        if (!snapshot.Held())
            return rights;
    }
    if (shared.rows + cards.size() > kSharedCardRows) {
        shared.byCards.clear();
        shared.rows = 0;
    }
    shared.byCards[key] = rights;
    shared.rows += cards.size();
    return rights;
}

bool ServerCardRightsStand(const ServerCardRights &rights) {
    std::string now;
    return serverRightsDigest(rights.cards, now, rights.byRange) && now == rights.digest;
}

void UseCardGroupsAhead(const CardGroupsAhead &groups) {
    if (sharedGroupRows().passes != 0)
        groupsAhead = &groups;
}

bool CardRightsVersions(std::vector<dbengine::FileVersion> &versions, bool asRead) {
    const std::vector<dbengine::FileVersion> *groups = sharedGroupRows().Versions();
    if (!groupRowsInUse || !groups)
        return false;
    versions.clear();
    if (asRead) {
        versions = *groups;
    } else {
        for (const std::string &path : {pxCardAG().FullPath(), pxCardGroups().FullPath(), pxAGCG().FullPath()}) {
            versions.emplace_back();
            if (!dbengine::fileVersion(path, versions.back()))
                return false;
        }
        sharedGroupRows().Seen(versions);
    }
    for (const std::string &path : {pxCard().FullPath(), pxAccessSchedule().FullPath()}) {
        versions.emplace_back();
        if (!dbengine::fileVersion(path, versions.back()))
            return false;
    }
    return true;
}

CardGroupPass::CardGroupPass() {
    GroupRows &rows = sharedGroupRows();
    if (rows.passes++ == 0)
        groupRowsInUse = !UsingSql && rows.Refresh();
}

CardGroupPass::~CardGroupPass() {
    if (--sharedGroupRows().passes != 0)
        return;
    groupRowsInUse = false;
    cardRowsAhead().clear();
    longerRowsAhead = nullptr;
    groupsAhead = nullptr;
}

CardStanding ReadCardStanding(const std::string &card, pxCardRecord &row) {
    if (!findCardRow(card, row))
        return CardStanding::Unknown;
    if (statusIs(row, 'L') || statusIs(row, 'S'))
        return CardStanding::Barred;
    const char *start = row.Text("Start Date");
    const char *end = row.Text("End Date");
    if (*start && *end) {
        const timedate::Seconds now = timedate().GetSeconds();
        if (dayBound(start, false) > now || now > dayBound(end, true))
            return CardStanding::OutsideDates;
    } else if (statusIs(row, 'E')) {
        return CardStanding::Barred;
    }
    return CardStanding::Valid;
}

bool IsMasterCard(const pxCardRecord &row) { return std::strcmp(row.Text("Master"), "Y") == 0; }

std::vector<std::string> CardAccessGroups::Of(const std::string &card) {
    if (groupRowsInUse)
        return sharedGroupRows().Of(card);
    if (groupsAhead)
        if (auto found = groupsAhead->find(card); found != groupsAhead->end())
            return found->second;
    std::vector<std::string> groups;
    auto add = [&](const std::vector<std::string> &row) { addOnce(groups, row[0]); };
    cardAG_.GetFieldRowsWhere({pxCardAGRecord::Index("Access Group")}, {{pxCardAGRecord::Index("Card"), card}}, add);
    std::vector<std::string> cardGroups;
    cardGroups_.GetFieldRowsWhere({pxCardGroupsRecord::Index("Name")}, {{pxCardGroupsRecord::Index("Number"), card}},
                                  [&](const std::vector<std::string> &row) { addOnce(cardGroups, row[0]); });
    pxAGCG links;
    for (const std::string &group : cardGroups)
        links.GetFieldRowsWhere({pxAGCGRecord::Index("AGName")}, {{pxAGCGRecord::Index("CGName"), group}}, add);
    return groups;
}

std::vector<std::string> GroupSchedules::Of(const std::vector<std::string> &groups,
                                            const std::vector<pxAccessScheduleRecord> &schedules) {
    if (!made_ || rows_ != schedules.size()) {
        byGroup_.clear();
        for (const pxAccessScheduleRecord &row : schedules)
            byGroup_[row.Text("Access Group")].emplace_back(row.Text("Time Schedule"));
        rows_ = schedules.size();
        made_ = true;
    }
    std::vector<std::string> names;
    for (const std::string &group : groups)
        if (auto found = byGroup_.find(group); found != byGroup_.end())
            for (const std::string &name : found->second)
                addOnce(names, name);
    return names;
}

} // namespace orvessa
