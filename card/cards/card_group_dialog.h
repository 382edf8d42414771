#pragma once
// CardGroupDialog (list dialog 202 "Card Groups"): every card group by name. It opens the card
// group editor for new and existing groups, deletes a group no access group uses and no card
// is in, and sends the downloads an edit queued once the editor closes.
#include "card/cards/card_group_edit.h"
#include "dbshell/dialogs/exam_dialog.h"

#include <string>

namespace orvessa {

class CardGroupDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 0x20;
    static constexpr int TitleCardGroups = 117;
    static constexpr unsigned HelpContext = 92;

    CardGroupDialog(QWidget *parent, CardGroupTables &tables);
    ~CardGroupDialog() override;

    void SetupWindow() override;
    void EditRecord(int mode) override;
    bool PrepareEdit(const char *key, int mode) override;     // LoadRecord
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override; // GetEditedKeys
    void CmDelete() override;                                 // DeleteRecord

    CardGroupEdit *GroupEditor() const { return static_cast<CardGroupEdit *>(Editor()); }
    const pxCardGroupNameRecord &Record() const { return record_; }

private:
    CardGroupTables &tables_;
    pxCardGroupNameRecord record_;
    std::string nameBuffer_;
};

// Command 107: the card groups over the four tables the window shares.
void RunCardGroupList(QWidget *parent);

} // namespace orvessa
