#pragma once
// TimeScheduleEdit (201 "Configure Time Schedule"): one schedule's name, the intervals it holds
// and, below them, the free intervals it does not. A new schedule takes free intervals (up to
// what its users allow), gives them back, and may make and delete free intervals; an existing
// one may only be renamed, and only while nothing uses it. The editor shows the schedule as a
// week chart and lists where it is used. A new schedule, once written, is handed to the
// capacity checker, which tells the I/O server.
#include "card/schedules/interval_edit.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/zones/time_schedule_check.h"
#ifndef Q_MOC_RUN // the moc does not read the concepts the table-bound boxes use
#include "custlib/pxbox.h"
#endif

#include <memory>
#include <string>

namespace orvessa {

namespace ui {
class ListBox;
}
class TDrawableButton;
class TNameEdit;

// The program-wide tables of the time-schedule dialogs, open from the menu command's start to
// its end.
struct ScheduleTables {
    pxHoliday holidays;
    pxTimeSchedule schedules;
    pxTimeInterval intervals;
};

class TimeScheduleEdit : public EditDialog {
    Q_OBJECT
public:
    enum Control {
        NameId = 118, HeldListId = 605, FreeListId = 604, DisplayId = 124, WhereUsedId = 125, AddId = 603,
        RemoveId = 106, NewIntervalId = 502, DeleteIntervalId = 503, UnusedEditId = 104, ScheduleGroupId = 901,
        FreeGroupId = 902
    };
    static constexpr unsigned HelpContext = 109;
    static constexpr int TitleId = 19; // 1019 "Time Schedule"
    static constexpr int NameSize = 31;

    // name: the list's name buffer (the stored name, empty for a new schedule; the final name
    // after OK); loaded: the stored row, or an empty one.
    TimeScheduleEdit(QWidget *parent, int mode, ScheduleTables &tables, std::string &name,
                     const pxTimeScheduleRecord &loaded);
    ~TimeScheduleEdit() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override;
    int ApplyViewMode() override;
    bool Validate() override;
    int WriteRecord(int mode) override;
    void EnableButtons();

    void CmAddInterval();
    void CmRemoveInterval();
    void CmDisplay();
    void CmNewInterval();
    void CmDeleteInterval();
    void CmWhereUsed();

    TpxBox<ui::ListBox, StringList> *HeldList() const { return held_; }
    TpxBox<ui::ListBox, StringList> *FreeList() const { return free_; }
    const SortedStringSet &HeldSet() const { return heldSet_; }
    const SortedStringSet &AddedSet() const { return addedSet_; }
    const SortedStringSet &RemovedSet() const { return removedSet_; }
    const std::string &StoredName() const { return storedName_; }
    TimeScheduleCheck &Checker() { return checker_; }

private:
    void LayOut();
    void RespondToButtons();
    std::string NameText() const;
    bool Refuse(int messageId, int group);
    // Takes the entry out of the box, selecting the one at its place (the last when it was last).
    static void RemoveAndSelectNext(TpxBox<ui::ListBox, StringList> *box, int entry);
    bool StoreNew(pxTimeScheduleRecord &row);
    bool StoreChanged(pxTimeScheduleRecord &oldRow, pxTimeScheduleRecord &newRow);

    ScheduleTables &tables_;
    std::string &name_;
    const std::string storedName_;
    pxTimeScheduleRecord loaded_;
    TimeScheduleCheck checker_;
    TNameEdit *nameEdit_ = nullptr;
    SortedStringSet addedSet_, removedSet_, heldSet_, freeSet_;
    TpxBox<ui::ListBox, StringList> *held_ = nullptr;
    TpxBox<ui::ListBox, StringList> *free_ = nullptr;
    TDrawableButton *whereUsed_ = nullptr, *add_ = nullptr, *remove_ = nullptr;
    IntervalTransfer intervalBuffer_;
};

} // namespace orvessa
