#pragma once
// The input point and output point command dialogs: network, APM and point lists of the
// base, the points of their own kind, and the point's state named with the names configured
// for it. The input dialog offers shunt and cancel shunt; the output dialog latch on, latch off
// and pulse.
#include "client/commands/command_dialog.h"

namespace orvessa::client {

class CommandInputPointDialog : public CommandDialog {
    Q_OBJECT
public:
    CommandInputPointDialog(QWidget *parent, CommandLink link);

    bool UpdateState() override;
    void FillPoints() override;
    void CmSchedule() override;

private:
    pxInputPoint inputs_;
};

class CommandOutputPointDialog : public CommandDialog {
    Q_OBJECT
public:
    CommandOutputPointDialog(QWidget *parent, CommandLink link);

    bool UpdateState() override;
    void FillPoints() override;
    void CmSchedule() override;

private:
    pxOutputPoint outputs_;
};

} // namespace orvessa::client
