#pragma once
// The Doors command: the list of the doors of one APM (AccessPointDialog) with the network
// and APM chosen above it, the door editor for new, edit and view, and the delete of a door
// with its point-group memberships. New is offered only while the APM has a free door, and
// not at all on an elevator APM.
#include "hardware/apm/apm_point_list.h"
#include "hardware/doors/door_edit.h"

#include <string>

namespace orvessa {

class AccessPointDialog : public ApmPointList {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2;
    static constexpr unsigned HelpContext = 1077;
    static constexpr int NameColumn = 2;

    AccessPointDialog(QWidget *parent, DoorTables &tables);

    void SetupColumns() override;
    int SetupList() override;
    void FillList() override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;
    int EnableButtons() override;
    int SelectionChanged() override;

    // The reader address of a door point: its APM's address for door 1, one more for door 2;
    // empty without an APM row.
    static std::string ReaderAddress(const pxPointRecord &point);

    const DoorTransfer &Transfer() const { return transfer_; }

private:
    std::string LineOf(const pxPointRecord &point) const;
    bool IsElevator() const;

    DoorTables &tables_;
    pxPointRecord point_;
    pxAccessPointRecord door_;
    DoorTransfer transfer_;
};

// Menu command 101: the tables the list and its editors work on, the list, then the commands
// queued meanwhile committed.
void RunDoorSetup(QWidget *parent);

} // namespace orvessa
