// Panel lines and commands to the APM they are for.
#include "common/objectpath.h"
#include "ioserver/panels/apm4420p.h"
#include "ioserver/networks/network.h"
#include "ioserver/points/point.h"
#include "ioserver/publishing/services.h"
#include "ioserver/panels/panel_rows.h"

namespace orvessa {

void IONetwork::EventLine(int address, const std::string &text, timedate::Seconds time) {
    // Done before the address is looked up: a line from an unknown address also shows that the
    // line is alive.
    ResetTimers();
    if (IOApm *apm = ApmAtDoor(address)) {
        // A disabled APM's lines are dropped without a word.
        if (apm->IsOnline())
            apm->ProcessEvent(address, text, time);
        return;
    }
    postNetworkException(kUnrecognizedApm, "<System>", text, address, time);
}

// The list borrows its pointers and does not look for duplicates. An APM must be taken out with
// ForgetNumber before it is destroyed; that removes every entry it has.
void IONetwork::WaitNumber(IOApm4420p *apm) { numbersWaiting_.push_back(apm); }

void IONetwork::ForgetNumber(IOApm4420p *apm) { std::erase(numbersWaiting_, apm); }

// Writes the numbers when no point state is left to sync. Otherwise they stay in the list for a
// later call.
void IONetwork::EndOfRead() {
    if (!numbersWaiting_.empty() && !PointStatesUnsynced())
        writeWaitingNumbers();
}

// False means the states could not be synced and the numbers are still waiting; true also covers
// an empty list.
bool IONetwork::writeWaitingNumbers() {
    if (numbersWaiting_.empty())
        return true;
    // Not synced, the numbers wait: a number that ran ahead of the states it counts would
    // keep the panel from sending them again after a power cut.
    if (!SyncPointStates())
        return false;
    std::vector<IOApm4420p *> waiting;
    // The list is emptied before the round, so an APM that calls WaitNumber while writing is kept
    // for the next round and does not disturb this loop.
    waiting.swap(numbersWaiting_);
    for (IOApm4420p *apm : waiting)
        apm->WriteWaitingNumber();
    return true;
}

void IONetwork::CardReportLine(int address, const std::string &text, timedate::Seconds time) {
    if (IOApm *apm = ApmAtDoor(address)) {
        apm->CardReportLine(address, text, time);
        return;
    }
    postNetworkException(kUnrecognizedApm, "<System>", text, address, time);
}

// Returns false when the target is not for this network or its APM is not active, and true when it
// was dealt with, including an unknown APM, which is reported. A network whose name has been
// cleared by a shut-down or failure takes no commands.
bool IONetwork::DispatchCommand(const std::string &target, const NMessage &message) {
    char networkPart[kAtFieldSize] = {};
    char apmPart[kAtFieldSize] = {};
    if (!ParseAtField1(networkPart, target.c_str()) || row_.name.empty() || row_.name != networkPart)
        return false;
    // With an APM in the target the command goes to that APM; without one the network acts on the
    // code itself.
    if (ParseAtField2(apmPart, target.c_str())) {
        IOApm *apm = FindApm(apmPart);
        if (!apm) {
            postNetworkException(kInvalidCommand, "<Default>", target, message.code, message.time);
            return true;
        }
        if (!apm->active())
            return false;
        apm->HandleCommand(target, message);
        ResetTimers();
        return true;
    }
    switch (message.code) {
    case CMD_SETTIME: {
        pxNetworkRecord row;
        if (FindNetworkRow(row_.name, row))
            row_.timeOffset = FieldNumber(row.Text("Time Area")) * 3600;
        SendTimeDate(message.time, row_.timeOffset);
        break;
    }
    case CMD_DISCONNECT: Disconnect(row_.name, 2, message.text); break;
    case CMD_UPDATE:
        CreateApms();
        // APMs that are already enabled are left as they are, so an update starts up just the
        // others.
        ForEachApm([](IOApm &apm) { apm.EnableIfDisabled(); });
        break;
    case CMD_EVERY_APM:
        // Each APM gets the target extended by its own name, as if the command had been addressed
        // to it.
        ForEachApm([&](IOApm &apm) { apm.HandleCommand(JoinAtFields(target, apm.name()), message); });
        break;
    case CMD_CREATEAPM: ReloadApms(); break;
    case CMD_DESTROYAPM: RemoveDeletedApms(); break;
    default: break;
    }
    return true;
}

} // namespace orvessa
