#pragma once
// The Input Points command: the list of the input points of one APM (InputPointDialog) with the
// network and APM chosen above it, the input point editor for new, edit and view, and the
// delete of a point with its group memberships and interlocks. New is offered while the APM
// has a free input, never on an elevator APM.
#include "hardware/apm/apm_point_list.h"
#include "hardware/inputs/input_edit.h"
#include "hardware/inputs/input_numbers.h"

#include <string>

namespace orvessa {

class InputPointDialog : public ApmPointList {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2048;
    static constexpr unsigned HelpContext = 6;
    static constexpr int NameColumn = 2, NumberColumn = 3;

    InputPointDialog(QWidget *parent, InputTables &tables);

    void SetupColumns() override;
    int SetupList() override;
    void FillList() override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;
    int EnableButtons() override;

    // How many input points the list may hold for the APM chosen (the list filled).
    int Capacity() const;
    int Capacity(const ApmInputFacts &facts) const;
    // The line of a point: network, APM, name and number ("T" for the tamper input).
    static std::string LineOf(const pxPointRecord &point);

    const InputTransfer &Transfer() const { return transfer_; }

private:
    InputTables &tables_;
    pxPointRecord point_;
    pxInputPointRecord input_;
    InputTransfer transfer_;
};

// Menu command 103: the tables the list and its editors work on, the list, then the commands
// queued meanwhile committed.
void RunInputPointSetup(QWidget *parent);

} // namespace orvessa
