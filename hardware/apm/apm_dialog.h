#pragma once
// The APMs command: the APMs of one network at a time (APMDialog), the choice of model and
// door count for a new one (APMType), and the model's editor for the one chosen. The list
// prepares the rows and the transfer buffer every editor works on, deletes an APM only when
// nothing is left on it, and remembers the network and APM last viewed.
#ifndef Q_MOC_RUN // the moc does not read what the item's headers include
#include "dbshell/dialogs/apm_data.h"
#endif
#include "dbshell/dialogs/exam_dialog.h"
#include "hardware/apm/apm_tables.h"
#ifndef Q_MOC_RUN
#include "custlib/pxbox.h"
#endif

#include <functional>
#include <memory>
#include <string>

namespace orvessa {

namespace ui {
class ComboBox;
}

class APMDialog;

class APMType : public ui::Dialog {
    Q_OBJECT
public:
    enum Control { ModelId = 400, SingleId = 106, DualId = 107, ElevatorId = 115, VersionId = 112 };

    APMType(QWidget *parent, APMData *data);
    ~APMType() override;

    void EvModelChange();
    // OK, by the button or by a close with IdOk.
    void CmOk();
    void closeWindow(int code) override;

protected:
    void setupWindow() override;

private:
    bool Checked(int id) const;
    void Check(int id, bool on);

    APMData *data_;
};

// The editor of a later model (4420e, 4420p, 4420k), made by that model's own work; a model
// without one opens no editor.
using ApmEditorFactory = std::function<std::unique_ptr<EditDialog>(APMDialog &list, int doorCount, int mode)>;
void SetApmEditorFactory(int model, ApmEditorFactory factory);

class APMDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 0x800;
    enum Control { NetworkId = 247, ProtocolId = 140, TypeId = 139, DoorsId = 137, AddressId = 141 };
    static constexpr std::size_t NetworkNameSize = 30;

    APMDialog(QWidget *parent, APMTables &tables);
    ~APMDialog() override;

    void EvInitDialog() override;
    void GetSelectedName() override;
    void CmOk() override;
    void EditRecord(int mode) override;
    void FillList() override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;
    int SetupList() override;
    int CreateControls() override;
    int EnableButtons() override;
    void SetupColumns() override;
    void RestoreLastViewed() override;
    void SaveLastViewed() override;
    int SelectionChanged() override;

    void EvNetworkChange();
    bool ShowProtocol();
    static std::string RowText(const pxAPMRecord &row);
    // The rows and transfer buffer of the APM to edit (key and network of the edit), or of a
    // new one; false when an existing APM's rows are missing.
    bool PrepareRows(int model, int mode);

    // What the editors work on.
    APMTables &Tables() const { return tables_; }
    APMData &Data() { return data_; }
    const pxAPMRecord &ApmRow() const { return apmRow_; }
    const pxRecord *ModelRow() const { return modelRow_.get(); }
    const std::string &EditNetwork() const { return editNetwork_; }
    std::string SelectedNetwork() const;

private:
    std::string StaticText(int id, std::size_t size) const;
    void SetStatic(int id, const std::string &text);
    void DeleteApmRows(const std::string &network, const std::string &name);

    APMTables &tables_;
    TpxBox<ui::ComboBox, StringList> *networks_ = nullptr;
    pxAPMRecord apmRow_;
    std::unique_ptr<pxRecord> modelRow_;
    APMData data_;
    std::string editNetwork_;
};

// Menu command 108: the twelve tables the list and its editors work on, open for the run of
// the list.
void RunApmSetup(QWidget *parent);

} // namespace orvessa
