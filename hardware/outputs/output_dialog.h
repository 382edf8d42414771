#pragma once
// The Output Points command: the list of the output points of one APM (OutputPointDialog) with
// the network and APM chosen above it, the output point editor for new, edit and view, and the
// delete of a point with its group memberships and interlocks. New is offered while the APM has
// a free output.
#include "hardware/apm/apm_point_list.h"
#include "hardware/outputs/output_edit.h"
#include "hardware/outputs/output_numbers.h"

#include <string>

namespace orvessa {

class OutputPointDialog : public ApmPointList {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2048;
    static constexpr unsigned HelpContext = 21;
    static constexpr int NameColumn = 2, NumberColumn = 3;

    OutputPointDialog(QWidget *parent, OutputTables &tables);

    void SetupColumns() override;
    int SetupList() override;
    void FillList() override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;
    int EnableButtons() override;

    // How many output points the list may hold for the APM chosen.
    int Capacity() const;
    // The line of a point: network, APM, name and number.
    static std::string LineOf(const pxPointRecord &point);

    const OutputTransfer &Transfer() const { return transfer_; }

private:
    OutputTables &tables_;
    pxPointRecord point_;
    pxOutputPointRecord output_;
    OutputTransfer transfer_;
};

// Menu command 105: the tables the list and its editors work on, the list, then the commands
// queued meanwhile committed.
void RunOutputPointSetup(QWidget *parent);

} // namespace orvessa
