#pragma once
// Windows-form names of mailslots and pipes: "\\.\mailslot\messages" (this computer),
// "\\Server\mailslot\messages" (the computer named Server) and "\\*\mailslot\statechanges"
// (every reader of that name). The kind word compares without regard to case.
#include <optional>
#include <string>

namespace orvessa::ipc {

struct IpcPath {
    enum class Scope { ThisComputer, OtherComputer, Everywhere };
    Scope scope = Scope::ThisComputer;
    std::string host; // the computer's name, for OtherComputer
    std::string name; // what follows "\<kind>\"
};

// Parses "\\<host>\<kind>\<name>"; nullopt when the text has another form, another kind or
// an empty name. A host naming this computer ("localhost" or our host name) is ThisComputer.
std::optional<IpcPath> parseIpcPath(const std::string &path, const std::string &kind);

// True for ".", "localhost" and this computer's host name (compared without regard to case).
bool isThisComputer(const std::string &host);

} // namespace orvessa::ipc
