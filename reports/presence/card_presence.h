#pragma once
// What the Card States and Card Difference reports share: a history walk over a period that
// keeps the valid and duress accesses of the cards the criteria take, the card's last event in
// a list kept in the order cards were met, and the door groups (point groups of type "Access")
// a door is looked up in.
//
// The lists find a card by a hash of its number (as a whole number) and its holder's name, so a
// walk costs the same whatever the number of cards; a holder's name is compared as plain text.
#include "common/pxtables/history_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "reports/cards/card_sort_view.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class pxHistoryRange;
class QDateTimeEdit;

namespace orvessa::reports {

// The cards met so far, in the order they were added; removing one keeps the others' order.
class CardPresenceList {
public:
    struct Entry {
        std::string number, name, state, time;
    };

    // What finds a card: its number as a whole number and its holder's name.
    static std::string Key(const char *number, const char *name);
    // The entry of the card of that key; null when there is none.
    Entry *Find(const std::string &key);
    Entry &Append(const std::string &key, Entry entry);
    void Remove(const std::string &key);
    void Clear();
    // The entries in list order.
    template <class F> void ForEach(F &&f) const {
        for (const Slot &s : m_entries)
            if (s.alive)
                f(s.entry);
    }
    std::size_t Size() const { return m_index.size(); }

    // The whole number a card number begins with, as digits without leading zeros.
    static std::string WholeNumber(std::string_view number);

private:
    struct Slot {
        Entry entry;
        bool alive = true;
    };
    std::vector<Slot> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

// The doors (point, APM, network) of one point group of type "Access".
class DoorGroup {
public:
    void Load(pxPointGroup &table, const std::string &name);
    bool Has(const char *point, const char *apm, const char *net) const;
    bool Empty() const { return m_doors.empty(); }

private:
    static std::string Key(const char *point, const char *apm, const char *net);
    std::unordered_set<std::string> m_doors;
};

class CCardPresenceView : public CCardSortView {
    Q_OBJECT
public:
    static constexpr int kNameEdit = 43;
    static constexpr int kCardRangeEdit = 44;
    static constexpr int kCardGroupList = 45;
    static constexpr int kByNumberButton = 178;
    static constexpr int kByNameButton = 179;
    static constexpr int kStartDate = 190;
    static constexpr int kStartTime = 191;
    static constexpr int kEndDate = 192;
    static constexpr int kEndTime = 193;
    static constexpr int kChunkLines = 25;
    static constexpr int kTextLimit = 40;

    CCardPresenceView(QWidget *parent, ui::DialogResource form, const std::string &title, const char *folder,
                      const char *historyFolder, const char *archiveFolder);
    ~CCardPresenceView() override;

    const CStringArray *GetReportLine(CReportStore *store, int index) override;

    QDateTimeEdit *Picker(int id) const;
    pxHistoryRange &History() const { return *m_pHistory; }
    const std::string &TimeRange() const { return m_strTimeRange; }
    int LinesPerPage() const { return m_nLinesPerPage; }

protected:
    void BuildAbandoned() override;
    // The card group list, "<all>" first and chosen.
    void FillCardGroups();
    // The names of the point groups of type "Access", each once, in table order.
    std::vector<std::string> AccessGroupNames();
    // The criteria the base reads: name, range, card group, sort.
    void ReadCriteria();
    // The period from the pickers, and the history reader set to it.
    void ReadPeriod();
    // Walks the history rows of the period a slice at a time, handing each valid or duress
    // access of a card the criteria take to TakeRow. True when the walk is over.
    bool WalkSlice(bool first);
    virtual void TakeRow(const pxEvHistoryRecord &row) = 0;
    bool InCardGroup(const char *number);
    bool HistoryFailed() const;
    bool StampInRange(const char *stamp) const;
    // "%H:%M %m/%d/%y " of a time stamp, "-" for none.
    static std::string StampText(const std::string &stamp);

    std::unique_ptr<pxCardGroupName> m_pCardGroupNames;
    std::unique_ptr<pxCardGroups> m_pCardGroups;
    std::unique_ptr<pxPointGroup> m_pPointGroups;
    std::unique_ptr<pxPointGroupType> m_pPointGroupTypes;
    std::unique_ptr<pxHistoryRange> m_pHistory;

    bool m_bFirstRead = false;
    int m_nPhase = 1;
    bool m_bHaveLines = false;
    bool m_bGroupFilter = false;
    bool m_bBuilding = false;
    timedate m_tmStart;
    timedate m_tmEnd;
    std::string m_strTimeRange;
    std::string m_strEndBound;
    long m_nRangeStart = 0;
    long m_nRangeEnd = 0;
    std::string m_strValidAccess;
    std::string m_strDuress;
    int m_nLinesPerItem = 1;

    std::string m_strName;
    std::string m_strCardRange;
    std::string m_strCardGroup = "<all>";
    int m_nSortBy = 0;
    std::string m_strEndDate;
    std::string m_strEndTime;
    std::string m_strStartDate;
    std::string m_strStartTime = "00:00";

private:
    timedate PickedTime(int dateId, int timeId, std::string &dateText, std::string &timeText) const;

    std::unique_ptr<pxEvHistoryRecord> m_pRow;
    std::unordered_map<std::string, bool> m_members;
};

} // namespace orvessa::reports
