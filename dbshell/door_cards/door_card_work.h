#pragma once
// DoorCardWork: keeps the card table of each door (the rows the I/O server loads into the
// panels) in step when cards, card groups, access groups, doors or APMs change, and queues a
// card reload for each door concerned. One object is one run: it opens the door-card tables
// when made and keeps what it wrote, door by door, until it goes. The progress dialogs
// (CardUpdate, CardDelete) run it once shown; it reports to a progress sink and needs no
// window of its own.
//
// Door-card row flags: "F" the card is to be loaded, "D" to be removed (written here); "A"
// and "I" are the I/O server's (to load, loaded). A door is a door hash number as text, a
// card a card number as text.
#include "common/nstring.h"
#include "common/strlist.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class pxAccessGroup;
class pxAccessSchedule;
class pxAGCG;
class pxAPCard;
class pxAPCardRecord;
class pxAPMRecord;
class pxCard;
class pxCardAG;
class pxCardGroups;
class pxCardRecord;
class pxPoint;
class pxPointGroupType;
class pxPointRecord;
class TLongName;

namespace orvessa {

class DoorCardPlan;
struct DoorCardStep;

// A list of cards or doors as the callers hold it (a StringList or a SortedStringSet).
using CardTextList = ContainerWithIterator<nstring>;

// The kinds of update, by what changed.
inline constexpr int kApmCardUpdate = 0;         // an APM reinitialised, a network saved
inline constexpr int kCardGroupCardUpdate = 4;   // cards joined or left a card group
inline constexpr int kAccessGroupCardUpdate = 5; // cards and doors of an access group
inline constexpr int kOneCardUpdate = 7;         // one card saved
inline constexpr int kDoorCardUpdate = 8;        // a door saved
inline constexpr int kCardDeleteUpdate = 9;      // a card deleted

inline constexpr int kReadDoorCardOpcode = 66; // "readdcard": the I/O server reloads a door's cards

// Where a run shows how far it is. Every call may be left alone.
class DoorCardProgress {
public:
    virtual ~DoorCardProgress() = default;
    // The label followed by i, " of " and n.
    virtual void SetCountText(const std::string & /*label*/, int /*i*/, int /*n*/) {}
    virtual void SetProgress(long /*position*/, long /*maximum*/) {}
    virtual void SetMeterText(const std::string & /*text*/) {}
    // The meter goes (disabled and hidden): the work shows its count text alone.
    virtual void HideMeter() {}
    // Lets the waiting window messages through; false once the program is quitting.
    virtual bool PumpMessages() { return true; }
};

class DoorCardWork {
public:
    // Messages go through at most this often during a long run; the open group of door-card
    // writes is kept before, so the I/O server never waits for a run that waits for them.
    static constexpr std::chrono::milliseconds kPumpInterval{200};

    explicit DoorCardWork(DoorCardProgress &progress);
    ~DoorCardWork();
    DoorCardWork(const DoorCardWork &) = delete;
    DoorCardWork &operator=(const DoorCardWork &) = delete;

    // The kinds' work.
    // Kind 5: adds (or removes) every card on every door; the count text names the door.
    void UpdateDoorCards(const CardTextList &cards, const CardTextList &doors, int opcode, bool add);
    // Kind 4: the cards joined (add) or left the card group.
    void UpdateForCardGroup(const CardTextList &cards, const char *cardGroup, int opcode, bool add);
    // Cards that left a card group (their "cdgroup" rows are gone already): taken off the doors
    // no other access group of theirs reaches.
    void RemoveGroupCards(const CardTextList &doors, const CardTextList &cards, int opcode);
    // Kind 7: one card on the doors its access groups reach, by its status.
    void UpdateForCards(const pxCardRecord &card, int opcode);
    void UpdateCardOnDoors(const char *card, const CardTextList &doors);
    void UpdateCardOnDoor(const char *card, const char *door);
    // Kind 0: the cards loaded in the APM's doors and floor groups are to be loaded again.
    void UpdateForApm(const pxAPMRecord &apm, int mode);
    // Kind 8: the same for one door.
    void UpdateForDoor(const pxPointRecord &door, int mode);
    // Kind 9: the card leaves every door, access group and card group.
    void DeleteCard(const char *card);
    // An access group's door-card changes, worked out beforehand (door_card_plan.h): door by
    // door, each door's rows read once and written in one run of changes; a door that refuses
    // is left as it was and counts as refused. Reloads queued for the doors written.
    void ApplyPlan(const DoorCardPlan &plan, int opcode);
    // An access group's AGHash is positive while its card table has rows, else negative.
    void UpdateAccessGroupSign(const char *agHash);

    // The operations the kinds are made of.
    // The access groups reaching the card (through the groups' card tables and the card's card
    // groups) or the card group; the number found.
    int AccessGroupsOf(SortedStringSet &groups, const char *card, const char *cardGroup);
    int DoorsOf(SortedStringSet &doors, const CardTextList &groups);
    // Network@APM@door of an access point, Network@APM of a floor group; empty for neither.
    const char *DoorPath(const char *door, nstring &path);
    // A reload for each door with a path, when the download queue may send.
    void QueueDoorDownloads(const CardTextList &doors, int opcode);
    // The card is to be loaded: its "I" row (else its "D" row) goes, an "F" row comes.
    void AddDoorCard(const char *card, const char *door);
    // The card is to be removed: its "I" row (else its "F" row) becomes a "D" row.
    void MarkDoorCard(const char *card, const char *door);
    // Every "I" row of the door becomes "F" (modes 0 and 2) or "D" (mode 1).
    void ChangeDoorFlags(const char *door, int mode);

    // Keeps the door-card writes made so far.
    void KeepDoorChanges();
    // Keeps them, and says whether every door-card write of the run was made and kept: false
    // when a door table refused a row or its group of writes could not be kept.
    bool AllWritten();
    pxAPCard &DoorCards() { return *doorCards_; }

private:
    // The rows of the door a run adds cards to or removes them from, read once per group of
    // writes (no other program writes the table meanwhile), so that the look-ups of each card
    // need not go to the table: flag to intervals, by card.
    struct KnownRows {
        std::string door;
        bool valid = false;
        std::unordered_map<std::string, std::map<char, std::int32_t>> byCard;
    };
    void KnowDoorRows(const char *door);
    bool ApplyDoorPlan(const std::string &door, const std::vector<const DoorCardStep *> &steps);
    void AddKnownDoorCard(const char *card, const char *door);
    void MarkKnownDoorCard(const char *card, const char *door);
    bool ReplaceDoorRow(const char *card, const char *door, char from, char to, std::int32_t intervals);
    bool PlacedDoorRow(pxAPCardRecord &row, bool inserted);
    // The row that was to go, after its delete failed: a refusal when the table still holds it.
    void CheckDeleted(const pxAPCardRecord &row);
    void Refused(const pxAPCardRecord &row);

    struct AccessGroupRow {
        std::string name, hash;
    };
    std::vector<AccessGroupRow> AccessGroupRows();
    bool CardInTable(const char *card, pxCardRecord &row);
    // Between steps of a long run: the messages, now and then.
    void LetMessagesThrough();
    bool SendAllowed();

    DoorCardProgress &progress_;
    std::unique_ptr<pxAPCard> doorCards_;
    std::unique_ptr<pxAPCardRecord> row_;
    std::unique_ptr<pxPoint> points_;
    std::unique_ptr<pxPointGroupType> floorGroups_;
    std::unique_ptr<pxCard> cards_;
    std::unique_ptr<pxCardGroups> cardGroups_;
    std::unique_ptr<pxAccessGroup> accessGroups_;
    std::unique_ptr<pxAGCG> groupLinks_;
    std::unique_ptr<pxAccessSchedule> schedules_;
    std::unique_ptr<TLongName> longName_;
    KnownRows known_;
    bool refused_ = false;
    std::chrono::steady_clock::time_point lastPump_{};
    bool pumping_ = true;
};

// The numeric value of an AGHash text ("00017" 17, "-17" -17, text without digits 0).
long AccessGroupNumber(const char *agHash);

} // namespace orvessa
