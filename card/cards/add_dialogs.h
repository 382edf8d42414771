#pragma once
// The add/remove pickers. Both work on copies: the operator's moves are kept in two working
// sets and reach the caller's lists only on OK; Cancel leaves them untouched.
//
// AddDialog (601 or 625 "Edit Card Groups"): names between an available list and a members list.
// CardAddDialog (709 "Add Cards"): single cards into and out of an access group, the available
// cards listed through the search fields of list key 709.
#include "dbshell/cards/search_settings.h"
#ifndef Q_MOC_RUN // the moc does not read the concepts the string lists use
#include "common/strlist.h"
#endif
#include "platform/ui/dialog.h"

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class pxCard;

namespace orvessa {

namespace ui {
class ListBox;
}

class AddDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int MembersId = 102, AvailableId = 215, MembersLabelId = 103, AvailableLabelId = 104;
    static constexpr int AddId = 509, RemoveId = 101;
    static constexpr int SortedDialog = 601, UnsortedDialog = 625;

    // Every text and list is the caller's and must outlive the dialog; a null text is left alone.
    AddDialog(QWidget *parent, const char *title, const char *availableLabel, const char *membersLabel,
              StringList &pendingAdditions, StringList &members, StringList &available, StringList &pendingRemovals,
              int resourceId);

    void CmAdd();
    void CmRemove();
    void CmOk();

protected:
    void setupWindow() override;
    void cmOk() override { CmOk(); }

private:
    void move(ui::ListBox &from, ui::ListBox &to, StringList &into, StringList &outOf);

    StringList added_, removed_;
    StringList &pendingAdditions_, &members_, &available_, &pendingRemovals_;
    const char *title_, *availableLabel_, *membersLabel_;
    ui::ListBox *availableList_ = nullptr, *membersList_ = nullptr;
};

class CardAddDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int MembersId = 102, AvailableId = 215, MembersLabelId = 103, AvailableLabelId = 104;
    static constexpr int AddId = 509, RemoveId = 101, CountId = 507, SearchFieldsId = 613, UseSearchId = 614;
    static constexpr int Resource = 709;

    // The card table must be open; the third list is not used.
    CardAddDialog(QWidget *parent, const char *title, const char *availableLabel, const char *membersLabel,
                  StringList &pendingAdditions, StringList &members, StringList &thirdList,
                  StringList &pendingRemovals, pxCard &cards);
    ~CardAddDialog() override;

    void FillLists();
    void UpdateCount();
    void CmAdd();
    void CmRemove();
    void CmSearchFields();
    void CmUseSearchFields();
    void CmOk();

    CardSearchSettings *Search() const { return search_.get(); }

protected:
    void setupWindow() override;
    void cmOk() override { CmOk(); }

private:
    void addMemberRow(const std::string &number);

    std::unique_ptr<CardSearchSettings> search_;
    pxCard &cards_;
    StringList added_, removed_;
    StringList &pendingAdditions_, &members_, &pendingRemovals_;
    const char *title_, *availableLabel_, *membersLabel_;
    ui::ListBox *availableList_ = nullptr, *membersList_ = nullptr;
    QCheckBox *useSearch_ = nullptr;
    QLabel *count_ = nullptr;
};

} // namespace orvessa
