#pragma once
// TokenDialog (dialog 703 "Cards"): every card by name and number, read from "cardnum" once the
// dialog is on screen, narrowed by the card search fields and sorted by the list format. From
// it the operator edits, deletes (with everything that refers to the card) and duplicates cards.
//
// The card editor is a separate dialog; this list opens it through CreateEditor and keeps its
// transfer buffer.
#include "dbshell/dialogs/exam_dialog.h"
#include "dbshell/cards/search_settings.h"
#include "common/pxtables/pxtables.h"

#include <QTimer>
#include <string>

class QCheckBox;
class QLabel;

namespace orvessa {

// What the list and the card editor share of a card.
struct TokenEditBuffer {
    std::string name;
    std::string number;
    bool master = false, tracking = false, overrideAntiPassback = false;
    // One of the status states is set: "A", "E", "I", "L", "S"; empty when none.
    std::string status;
};

class TokenDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr int SearchFieldsId = 505, UseSearchId = 506, CountId = 507;
    static constexpr std::uint32_t Right = 0x20;
    static constexpr int TitleCards = 119;
    static constexpr unsigned HelpContext = 73;
    static constexpr int LoadTimerPeriod = 100;  // ms
    static constexpr int RowsPerStep = 500;

    // Over the card table the command opened for the run.
    TokenDialog(QWidget *parent, pxCard &cards);
    ~TokenDialog() override;

    void SetupWindow() override;
    int CreateControls() override;
    void SetupColumns() override;
    int SetupList() override;
    int AddRow(const char *rowText) override;
    int DeleteRow(int row) override;
    void GetSelectedName() override;                          // GetSelectedKey
    void EditRecord(int mode) override;
    bool PrepareEdit(const char *key, int mode) override;     // LoadRecord
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override; // GetEditedKeys
    void CmDelete() override;                                 // DeleteRecord
    void ColumnClicked(const ListNotification &n) override;   // SortColumn
    void AfterEdit(int mode, bool refresh) override;          // RecordSaved
    int SelectionChanged() override;
    void CmOk() override;
    void closeWindow(int code) override;

    void Sort(int column, bool useFormat);
    void RequestLoad();
    void LoadList();
    void CmDuplicate();
    void CmSearchFields();
    void CmUseSearchFields();
    // A card stored by the editor's Next Card (added 1) or otherwise.
    void EvCardSaved(int added, const std::string &number);

    CardSearchSettings &Search() { return search_; }
    TokenEditBuffer &EditBuffer() { return buffer_; }
    const pxCardRecord &CurrentRow() const { return current_; }
    bool IsLoading() const { return loading_; }
    // A load asked for whose timer has not fired yet.
    bool IsLoadPending() const { return loadTimer_.isActive(); }

protected:
    // The badge row and picture of a deleted card, through the program's badging link.
    virtual void DeleteBadge(const pxCardRecord &card);

private:
    void ReportRefusedDelete();
    void setCount();
    void setChildrenEnabled(bool on);
    std::string rowText(const std::string &name, const std::string &number) const;
    void selectRow(int row);

    pxCard &cards_;
    CardSearchSettings search_;
    QCheckBox *useSearch_ = nullptr;
    QLabel *count_ = nullptr;
    QTimer loadTimer_;
    pxCardRecord current_;
    TokenEditBuffer buffer_;
    bool rowsAdded_ = false;
    bool loading_ = false;
    int closeAsked_ = 0;  // a close asked for while loading, done when the load ends
};

// Command 106: the card list, once the three card tables agree.
void RunCardList(QWidget *parent);
// Whether "card", "cardnum" and "cardname" hold as many rows each; otherwise says so.
bool CardTablesAgree(QWidget *owner);

} // namespace orvessa
