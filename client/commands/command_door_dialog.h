#pragma once
// CommandAccessPointDialog: the door command dialog. One tree shows the selected network's
// APMs with their doors below them; the operator picks a door, watches its state and sends
// access, secure, grant access, reader lock or unlock, shunt or cancel shunt, or schedules one.
#include "client/commands/command_dialog.h"

class QTreeWidget;

namespace orvessa::client {

class CommandAccessPointDialog : public CommandDialog {
    Q_OBJECT
public:
    CommandAccessPointDialog(QWidget *parent, CommandLink link);

    bool UpdateState() override;
    void Refresh() override;
    void CreateControls() override;
    void FillPoints() override;
    void OnNetworkChange(int code) override;
    void CmSchedule() override;
    virtual void OnTreeSelChanged();

    QTreeWidget *Tree() const { return tree_; }

    // The texts of the tree's nodes.
    static constexpr const char *ApmPrefix = "[APM] ";
    static constexpr const char *DoorPrefix = "[DOOR] ";

private:
    void ShowDoorState();

    QTreeWidget *tree_ = nullptr;
};

} // namespace orvessa::client
