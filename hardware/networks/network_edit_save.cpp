// NetworkEdit: the checks before a save, the row the form makes and its write.
#include "hardware/networks/network_edit.h"

#include "custlib/filtered_edits.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

namespace orvessa {

namespace {

constexpr int MessageNoName = 561, MessageNameTaken = 562, MessageRenameInUse = 564;
constexpr int MessageRename = 416, MessageAreYouSure = 406;
constexpr int FirstTcpPortId = 1, LastTcpPortId = 1024;
constexpr std::size_t TimeAreaLength = 3;

// A part of an address read as a C integer read reads it: blanks, one sign, the digits up to
// the first other character (none reads 0). Stops counting once far beyond any valid part.
long partValue(const std::string &text, std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min(value * 10 + (text[at] - '0'), 100000L);
    return negative ? -value : value;
}

bool validPart(const std::string &text, std::size_t at) {
    // A dot at the very start means an empty part, which would otherwise read as 0: "10..0.1"
    // fails at its second part.
    if (at < text.size() && text[at] == '.')
        return false;
    const long value = partValue(text, at);
    return value >= 0 && value <= 255;
}

} // namespace

bool IsValidIPAddress(const std::string &address) {
    std::size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = address.find('.', at);
        if (dot == std::string::npos || !validPart(address, at))
            return false;
        at = dot + 1;
    }
    return validPart(address, at);
}

void NetworkEdit::RestoreName() { form_.NameEdit()->setText(QString::fromUtf8(loaded_.Text("Name"))); }

// Stops at the first check that fails and writes no table. The duplicate check comes before the
// rename questions, so that nobody is asked to confirm a name that is already taken.
bool NetworkEdit::Validate() {
    ErrorDialog &messages = ProgramMessages();
    const std::string name = Text(NameId);
    if (name.empty()) {
        messages.MessageBoxFromResource(this, MessageNoName, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    const bool renamed = mode_ == ModeEdit && name != loaded_.Text("Name");
    if (mode_ == ModeNew || renamed) {
        pxNetworkRecord existing;
        existing.SetText("Name", name);
        if (tables_.networks.Find(existing)) {
            messages.MessageBoxFromResource(this, MessageNameTaken, ui::BoxOk, ErrorDialog::kObjectGroup);
            return false;
        }
    }
    if (renamed) {
        // Both questions need a Yes, and No is the default button. Any other answer puts the
        // loaded name back in the form, while a network found in use below leaves the typed name
        // on show.
        for (int question : {MessageRename, MessageAreYouSure})
            if (messages.MessageBoxFromResource(this, question, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                ErrorDialog::kQuestionGroup) != ui::AnswerYes) {
                RestoreName();
                return false;
            }
        if (related_.IsNetworkInUse(loaded_.Text("Name"), kNetworkKind)) {
            messages.MessageBoxFromResource(this, MessageRenameInUse, ui::BoxOk, ErrorDialog::kObjectGroup);
            return false;
        }
    }
    if (Checked(UseTcpId)) {
        const std::string address = Text(IpAddressId);
        if (!address.empty() && !IsValidIPAddress(address)) {
            ui::messageBox(this, "The IP Address is invalid", "IP Address", ui::BoxOk);
            return false;
        }
        // Every id a TCP/IP link may take is in use: saving would take another network's.
        std::string id;
        if (!FreeTcpPortId(id)) {
            ui::messageBox(this, "Every COM Port Id from 1 to 1024 is in use: no further TCP/IP link can be saved.",
                           "COM Port", ui::BoxOk | ui::BoxIconExclamation);
            return false;
        }
    }
    return true;
}

// The lowest of 1 to 1024 that no "comport" row has as Id; the last tried when all are.
bool NetworkEdit::FreeTcpPortId(std::string &id) {
    StringList ids;
    // The Ids of all port rows count, whatever kind of line they belong to, and they are compared
    // as text: with "1", "2" and "4" taken the answer is "3".
    tables_.ports.GetFieldValues(ids, pxComportRecord::Index("Id"));
    std::set<std::string> taken;
    for (const nstring &text : ids)
        taken.insert(text.Text());
    for (int n = FirstTcpPortId; n <= LastTcpPortId; ++n) {
        id = std::to_string(n);
        if (!taken.count(id))
            return true;
    }
    return false;
}

// Overwrites only the columns named here and leaves the others as passed in, which is why
// WriteRecord hands it a copy of the loaded row.
void NetworkEdit::GetRecord(pxNetworkRecord &row) {
    row.SetText("Name", Text(NameId));
    row.SetText("Description", Text(DescriptionId));
    row.SetText("Site Code", Text(SiteCodeId));
    row.SetText("Protocol", Text(ProtocolId));
    row.SetText("Connect Schedule", Text(ScheduleId));
    row.SetText("Baud Rate", Text(BaudRateId));
    row.SetText("Type", Text(TypeId));
    if (Checked(UseTcpId)) {
        std::string id;
        // The result is not looked at: Validate refuses the save when no id is free, so it has to
        // run before this.
        FreeTcpPortId(id);
        row.SetText("Comm Port", id);
    } else {
        row.SetText("Comm Port", Text(ComPortId));
    }
    // For any other type both columns keep what the row already held. The time area is just the
    // start of the chosen zone line: "+1 hour (ahead)" is stored as "+1 ", with the blank.
    if (Text(TypeId) == "Dialup") {
        row.SetText("Phone Number", Text(DialOutId));
        row.SetText("Time Area", Text(TimeZoneId).substr(0, TimeAreaLength));
    }
    row.SetText("Modified", "Y");
}

int NetworkEdit::WriteRecord(int mode) {
    pxNetworkRecord oldRow = loaded_;
    pxNetworkRecord newRow = loaded_;
    GetRecord(newRow);
    // An existing network is written only while its row is as loaded.
    const bool written =
        mode == ModeNew ? tables_.networks.Insert(newRow) : tables_.networks.ReplaceAsRead(oldRow, newRow);
    if (!written || !AfterWrite(oldRow, newRow))
        return 0;
    // No offer is made when the setting is absent. The offer goes by the new name, since
    // AfterWrite has by now carried a rename through, and the Commit follows whether or not the
    // user accepted.
    if (ini::profileInt("Database Prefs", "Loop Init", 0) != 0) {
        OfferReinitialize(newRow.Text("Name"));
        if (TDispatchQueue *queue = ProgramDispatchQueue())
            queue->Commit();
    }
    return 1;
}

} // namespace orvessa
