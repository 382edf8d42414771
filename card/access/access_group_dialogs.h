#pragma once
// The access-group list (202 "Access Groups") and editor (600 "Access Group Configuration"):
// the editor keeps the group's name, schedules, card groups and single cards as edited and
// leaves the writing and the door-card work to AccessGroupSave when the operator saves.
#include "card/access/access_group_save.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/exam_dialog.h"

#include <functional>
#include <memory>
#include <string>

namespace orvessa {

class DataWindow;
class TListBoxWind;
class TNameEdit;
namespace ui {
class ListBox;
}

// The tables of command 108, shared by every access-group dialog it opens.
struct AccessGroupTables {
    pxAccessGroup groups;
    pxAGCG cardGroupLinks;
    pxCardAG singleCards;
    pxCardGroupName cardGroups;
    pxCardGroups cardGroupMembers;
    pxCard cards;
    pxAccessSchedule schedules;
    pxTimeSchedule timeSchedules;
    pxTimeInterval timeIntervals;
    pxPoint points;
    pxPointGroupType pointGroups;
};

// The member pickers the editor opens (card groups, single cards): each edits the editor's
// name sets and answers whether the operator pressed OK. Unset, the real dialogs run
// (AddDialog 625, CardAddDialog 709).
struct AccessGroupPickers {
    std::function<bool(QWidget *parent, AccessGroupMembers &members)> cardGroups, cards;
};
void SetAccessGroupPickers(AccessGroupPickers pickers);

class AccessGroupEdit : public EditDialog, private AccessGroupSaveHost {
    Q_OBJECT
public:
    enum Control {
        NameId = 191, CardGroupListId = 192, CardListId = 193, ScheduleListId = 194, AddSchedulesId = 114,
        RemoveScheduleId = 214, CardGroupsId = 115, CardsId = 116
    };
    static constexpr unsigned HelpContext = 93;
    static constexpr int TitleId = 7; // 1007 "Access Group"
    static constexpr int NameSize = 31;

    // name: the list's name buffer (the name as saved after OK); loaded: the stored row.
    AccessGroupEdit(QWidget *parent, int mode, AccessGroupTables &tables, std::string &name,
                    const pxAccessGroupRecord &loaded);
    ~AccessGroupEdit() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override;
    int ApplyViewMode() override;
    bool Validate() override;
    int WriteRecord(int mode) override;
    virtual int SaveChanges(const pxAccessGroupRecord &loaded);

    void CmAddSchedules();
    void CmRemoveSchedule();
    void CmChangeCardGroups();
    void CmChangeCards();

    AccessGroupEditData &Data() { return data_; }
    AccessGroupMembers &Members() { return members_; }
    TListBoxWind *ScheduleList() const { return schedules_; }
    ui::ListBox *CardGroupList() const { return cardGroupList_; }
    ui::ListBox *CardList() const { return cardList_; }

private:
    void ShowProgress(const std::string &text) override;
    void PumpMessages() override;
    bool ApplyDoorCards(const orvessa::DoorCardPlan &plan) override;
    std::string NameText() const;
    void FillSchedules();
    void FillCardGroups();
    void FillCards();

    AccessGroupTables &tables_;
    std::string &name_;
    pxAccessGroupRecord loaded_;
    AccessGroupEditData data_;
    AccessGroupMembers members_;
    TNameEdit *nameEdit_ = nullptr;
    ui::ListBox *cardGroupList_ = nullptr;
    ui::ListBox *cardList_ = nullptr;
    TListBoxWind *schedules_ = nullptr;
    std::unique_ptr<QDialog> progress_;
};

class AccessGroupDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2;
    static constexpr int TitleGroups = 105; // 1105 "Access Groups"
    static constexpr int Picture = 1825;
    static constexpr unsigned HelpContext = 94;

    AccessGroupDialog(QWidget *parent, AccessGroupTables &tables);
    ~AccessGroupDialog() override;

    void SetupWindow() override;
    bool PrepareEdit(const char *key, int mode) override; // LoadRecord
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override; // GetEditedKeys
    void CmDelete() override;                                 // DeleteRecord

private:
    AccessGroupTables &tables_;
    pxAccessGroupRecord record_;
    std::string name_;
};

// Menu command 108 "&Access Groups".
void RunAccessGroups(QWidget *parent);

} // namespace orvessa
