// NetworkEdit after a write: a rename carried into every table that names networks, and the
// network's row of table "comport" kept in step with its port.
#include "hardware/networks/network_edit.h"

#include "dbshell/dialogs/dialog_work.h"
#include "dbshell/dialogs/message_pump.h"
#include "dbshell/dialogs/msg_dialog.h"
#include "hardware/networks/network_rename.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int CaptionNetwork = 560;

using Port = pxComportRecord;
// The line settings a Digi-board port sets: five off unless on, DTR and RTS on unless "2".
constexpr int OnOffFlags[] = {Port::Index("fOutxCtsFlow"), Port::Index("fOutxDsrFlow"),
                              Port::Index("fDsrSensitivity"), Port::Index("fOutX"), Port::Index("fInX")};
constexpr int ControlFlags[] = {Port::Index("fDtrContol"), Port::Index("fRtsControl")};

bool flagIs(const pxComportRecord &row, int flag, const char *value) { return std::strcmp(pxText(row, flag), value) == 0; }

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool NetworkEdit::AfterWrite(pxNetworkRecord &oldRow, pxNetworkRecord &newRow) {
    if (!RenameRipple(oldRow, newRow))
        return false;
    UpdateComPort(oldRow, newRow);
    return true;
}

// Each table is changed in one statement: a loop of find, delete and insert could meet its
// own rows again (a name that differs only in case) and leaves a row missing between its
// delete and insert. A table that refuses the change leaves every table as it was, the
// network's own row is named back, and the operator is told; the editor stays open.
bool NetworkEdit::RenameRipple(const pxNetworkRecord &oldRow, const pxNetworkRecord &newRow) {
    const std::string from = oldRow.Text("Name"), to = newRow.Text("Name");
    if (mode_ != ModeEdit || from == to)
        return true;
    WaitCursor wait;
    DialogWork work(this);
    TMsgDialog notice(this, "Renaming Network...", "Updating Data...", TMsgDialog::NoticeType);
    notice.create();
    std::string failed;
    const bool renamed = RenameNetworkInTables(from, to, failed, [] { PumpWaitingMessages(); });
    if (!renamed) {
        pxNetworkRecord current = newRow, original = oldRow;
        tables_.networks.Replace(current, original);
    }
    notice.EndWork();
    if (!renamed)
        ReportRenameFailure(failed.c_str());
    return renamed;
}

void NetworkEdit::ReportRenameFailure(const char *table) {
    const std::string text = std::string("The Network could not be renamed in table \"") + table +
                             "\"; the old name has been put back everywhere.";
    std::fprintf(stderr, "orvessa: %s\n", text.c_str());
    ui::messageBox(this, text, res::loadString(CaptionNetwork), ui::BoxOk | ui::BoxIconStop);
}

void NetworkEdit::UpdateComPort(const pxNetworkRecord &oldRow, const pxNetworkRecord &newRow) {
    if (mode_ != ModeNew && mode_ != ModeEdit)
        return;
    const std::string oldPort = oldRow.Text("Comm Port"), newPort = newRow.Text("Comm Port");
    pxComport &ports = tables_.ports;
    const bool moved = oldPort != newPort || std::strcmp(oldRow.Text("Type"), newRow.Text("Type")) != 0;
    if (mode_ == ModeEdit && !moved) {
        pxComportRecord row;
        row.SetText("Id", newPort);
        if (!ports.Find(row))
            return;
        const bool digi = Checked(DigiBoardId);
        const bool useDefaults = std::strcmp(row.Text("UseDefaults"), "N") != 0;
        if (digi && useDefaults) {
            row.SetText("UseDefaults", "N");
            for (int flag : OnOffFlags)
                pxSetText(row, flag, flagIs(row, flag, "1") ? "1" : "0");
            for (int flag : ControlFlags)
                pxSetText(row, flag, flagIs(row, flag, "2") ? "2" : "1");
            ports.Update(row);
        } else if (!digi && std::strcmp(row.Text("UseDefaults"), "Y") != 0) {
            row.SetText("UseDefaults", "Y");
            ports.Update(row);
        }
        return;
    }
    // The settings of the last row read go with the port.
    pxComportRecord settings;
    if (mode_ == ModeEdit) {
        pxComportRecord row;
        row.SetText("Id", oldPort);
        if (ports.Find(row)) {
            settings = row;
            if (related_.CountNetworksOnPort(oldPort.c_str()) == 0)
                ports.Delete(row);
        }
        row = pxComportRecord();
        row.SetText("Id", newPort);
        if (ports.Find(row)) {
            settings = row;
            if (related_.CountNetworksOnPort(newPort.c_str()) == 1)
                ports.Delete(row); // this network's alone: written afresh
        }
    }
    settings.SetText("Id", newPort);
    if (Checked(UseTcpId)) {
        settings.SetText("Type", "Remote");
        settings.SetText("Max Baud Rate", Text(PortNumberId));
        settings.SetText("IPAddress", Text(IpAddressId));
    } else {
        if (Checked(DigiBoardId)) {
            settings.SetText("UseDefaults", "N");
            for (int flag : OnOffFlags)
                pxSetText(settings, flag, "0");
            for (int flag : ControlFlags)
                pxSetText(settings, flag, "1");
        }
        settings.SetText("Type", std::strcmp(newRow.Text("Type"), "Direct") == 0 ? "Serial" : "Modem");
        settings.SetText("Max Baud Rate", "9600");
    }
    // A port other networks share keeps its row as it is.
    pxComportRecord shared;
    shared.SetText("Id", newPort);
    if (!ports.Find(shared))
        ports.Insert(settings);
}

} // namespace orvessa
