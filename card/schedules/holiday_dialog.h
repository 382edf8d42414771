#pragma once
// ListHolidayDialog: the Holidays command's dialog (1100). The panels hold two lists of up to
// ten holidays; the dialog shows both side by side and creates, edits, views and deletes the
// holidays of each, moves a holiday from one list to the other and mirrors it into both. OK
// after an edit or delete offers to reload the holidays into the panels. Without the right
// (bit 2) the holidays can only be viewed.
#include "card/schedules/holiday_buttons.h"
#include "card/schedules/holiday_edit.h"
#include "card/schedules/holiday_rows.h"
#include "dbshell/dialogs/exam_dialog.h"

#include <string>

namespace orvessa {

class ListHolidayDialog : public ExamDialog {
    Q_OBJECT
public:
    enum Control {
        List1Id = 120, List2Id = 125, New1Id = 1105, New2Id = 1106, Edit1Id = 1101, Edit2Id = 1102,
        Delete1Id = 1103, Delete2Id = 1104, MoveTo2Id = 122, MoveTo1Id = 123, MirrorTo2Id = 1107,
        MirrorTo1Id = 1108
    };
    static constexpr std::uint32_t Right = 2;
    static constexpr unsigned HelpContext = 126;

    ListHolidayDialog(QWidget *parent, pxHoliday &table);
    ~ListHolidayDialog() override;

    void EvInitDialog() override;
    void CmOk() override;
    void EditRecord(int mode) override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    // The Delete of the list worked on last.
    void CmDelete() override;
    int SetupList() override;
    int CreateControls() override { return 0; }
    void AfterEdit(int mode, bool refresh) override;
    int EnableButtons() override;

    // The list commands, k the list acted on (1 or 2).
    void DeleteFromList(int k);
    void MoveFromList(int k);
    void MirrorFromList(int k);
    // OK's reload step: marks the APMs to be told and queues "modified" for them.
    void ReloadHolidays();

    TpxBox<ui::ListBox, StringList> *Box(int list) const { return list == 2 ? list2_ : list1_; }
    int CurrentList() const { return currentList_; }
    bool Changed() const { return changed_; }
    const HolidayTransfer &Buffer() const { return buffer_; }
    // What EnableButtons read of the lists last.
    HolidayListState ListState() const;

private:
    void LayOut();
    void RespondToLists();
    void FillBoxes();
    void ListCommand(int list, void (ExamDialog::*command)());
    std::string Selected(int list) const;
    // Takes the entry out of box k, selecting the one before it (the first when it was first).
    void RemoveEntry(int k, const std::string &name);
    void AddAndSelect(int list, const std::string &name);
    // A write that did not happen: the boxes show the table as it is, and the operator is told.
    void WriteRefused(HolidayWrite outcome);

    pxHoliday &holidays_;
    int currentList_ = 1;
    bool changed_ = false;
    pxHolidayRecord record_;
    HolidayTransfer buffer_;
    TpxBox<ui::ListBox, StringList> *list1_ = nullptr;
    TpxBox<ui::ListBox, StringList> *list2_ = nullptr;
};

// Menu command 110: the holiday table, open for the run of the list and its editors.
void RunHolidays(QWidget *parent);

} // namespace orvessa
