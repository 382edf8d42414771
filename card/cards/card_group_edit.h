#pragma once
// CardGroupEdit (dialog 701 "Edit Card Groups"): one card group's name and members. The cards
// are read once per run, half a second after the editor shows, and kept as row texts
// ("name<TAB>number"); the two lists, their filter and their sorts work on those texts. OK
// writes the group row, a rename, and the members that changed since the editor opened, each
// change followed by its door-card work.
#include "card/cards/card_group_store.h"
#include "card/cards/list_sort.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/group_edit.h"
#include "dbshell/cards/search_settings.h"

#include <QTimer>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;

namespace orvessa {

class TDrawableButton;
class TNameEdit;

class CardGroupEdit : public EditDialog, public GroupEdit {
    Q_OBJECT
public:
    static constexpr int NameId = 110, AddId = 111, RemoveId = 112, AvailableId = 113, MembersId = 117;
    static constexpr int SearchFieldsId = 196, UseSearchId = 704, MemberCountId = 507, AvailableCountId = 133;
    static constexpr int NameLength = 30;
    static constexpr int TitleCardGroup = 20; // string 1020
    static constexpr unsigned HelpContext = 88;
    static constexpr int LoadTimerPeriod = 500; // ms
    static constexpr int NameColumn = 0, NumberColumn = 1;

    // nameBuffer is the list's transfer buffer; record the group as opened.
    CardGroupEdit(QWidget *parent, int mode, std::string &nameBuffer, const pxCardGroupNameRecord &record,
                  CardGroupTables &tables);
    ~CardGroupEdit() override;

    void EvInitDialog() override;
    void SetupWindow() override;
    int CreateControls() override;
    bool Validate() override;
    void LoadControls() override;                              // LoadFields
    int ApplyViewMode() override;
    void ColumnClicked(const ListNotification &n) override;
    int WriteRecord(int mode) override;                        // StoreRecord
    int EnableControls() override;                             // EnableButtons

    virtual void EvTimer();
    void FillAvailable(int argument) override;
    void FillMembers(int argument) override;
    virtual void ReadControls(pxCardGroupNameRecord &row);
    virtual void SetupColumns();
    virtual void SortList(int listId, int column, bool byListFormat);
    virtual void SaveUseSearch();

    void CmAdd();
    void CmRemove();
    void CmSearchFields();
    void CmUseSearchFields();

    CardSearchSettings &Search() { return search_; }
    ListWindow *AvailableList() const { return availableList_; }
    ListWindow *MembersList() const { return membersList_; }
    bool ListsToLoad() const { return listsToLoad_; }
    bool LoadPending() const { return timer_.isActive(); }
    // The card numbers of the members now (the hidden ones included).
    std::vector<std::string> MemberNumbers() const;

private:
    // The sort of a column, or (column -1) of the list format.
    TLwSortInfo ListOrder(int column = -1) const;
    void LoadCardRows();
    std::string Name() const;
    void Refuse(int message);

    std::string &nameBuffer_;
    CardGroupTables &tables_;
    TNameEdit *nameEdit_ = nullptr;
    TDrawableButton *addButton_ = nullptr;
    TDrawableButton *removeButton_ = nullptr;
    QCheckBox *useSearch_ = nullptr;
    QLabel *memberCount_ = nullptr;
    QLabel *availableCount_ = nullptr;
    QTimer timer_;
    bool listsToLoad_ = false;
    std::vector<std::string> allRows_;
    std::vector<std::string> opening_; // the members' numbers as loaded
    CardSearchSettings search_;
    pxCardGroupNameRecord record_;
};

} // namespace orvessa
