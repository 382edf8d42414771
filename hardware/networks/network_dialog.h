#pragma once
// The Networks command: the list of panel networks (NetworkDialog), the question whether a new
// network is direct or dial-up (NetworkType), and the editor (NetworkEdit) for the one chosen.
// A network with APMs, or one the I/O server runs, is not deleted; its port's row goes with
// its last user.
#include "dbshell/dialogs/exam_dialog.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/networks/network_edit.h"

#include <memory>
#include <vector>

class NetworkData;

namespace orvessa {

class NetworkType : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int DirectId = 110, DialupId = 111;
    static constexpr unsigned HelpContext = 1047;

    explicit NetworkType(QWidget *parent);
    ~NetworkType() override;

protected:
    // Each button only while a port of its kind can be had.
    void setupWindow() override;

private:
    RelatedTables related_;
};

class NetworkDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2048;
    static constexpr unsigned HelpContext = 1046;
    static constexpr int TypeTextIds[2] = {134, 114};

    NetworkDialog(QWidget *parent, NetworkTables &tables);
    ~NetworkDialog() override;

    void EvInitDialog() override;
    void CmOk() override;
    void EditRecord(int mode) override;
    void Refresh() override;
    void FillList() override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;
    void AfterEdit(int mode, bool closedWithOk) override;
    void RestoreLastViewed() override;
    void SaveLastViewed() override;
    int SelectionChanged() override;

    // Runs the type question: 110 direct, 111 dial-up, else cancelled.
    int ChooseType();
    const std::vector<std::unique_ptr<NetworkData>> &Items() const { return items_; }

private:
    NetworkData *FindItem(const std::string &name) const;
    void SelectName(const std::string &name);
    void DeleteNetwork(const pxNetworkRecord &row, int entry);

    NetworkTables &tables_;
    RelatedTables related_;
    std::vector<std::unique_ptr<NetworkData>> items_;
    std::unique_ptr<NetworkData> newItem_;
    NetworkData *current_ = nullptr;
};

// Menu command 109: the four tables the list and its editors work on, open for the run of
// the list.
void RunNetworkSetup(QWidget *parent);

} // namespace orvessa
