#pragma once
// OperDialog (list dialog 202, "Operators"): the operator accounts by user id. With privilege
// bit 2 the operator creates, edits and deletes accounts; without it Edit reads "&View..." and
// opens them read-only. The last account and the one logged on are never deleted.
#include "card/shell/oper_edit.h"
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/exam_dialog.h"

namespace orvessa {

class DataWindow;

class OperDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2;
    static constexpr int TitleOperators = 114;

    OperDialog(QWidget *parent, pxOperator &table);
    ~OperDialog() override;

    // The base's run of the editor; the typed passwords are forgotten afterwards.
    void EditRecord(int mode) override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;

    const pxOperatorRecord &Row() const { return row_; }
    const OperatorTransfer &Buffer() const { return buffer_; }

private:
    bool DeleteAccount(const char *userId);

    pxOperator &table_;
    pxOperatorRecord row_;
    OperatorTransfer buffer_;
};

// Menu command 104 "&Operators": the list over a table object of its own for its run.
void RunOperatorList(DataWindow &window);

} // namespace orvessa
