#pragma once
// The link to the report manager, a program of its own: a running one is found by its window
// class and told by window messages (open a report, a new operator, close); the operator's
// user id travels in the named shared mapping "wm_kindrel", which stays open until the next
// operator is told.
#include "platform/ipc/shared_mapping.h"
#include "platform/ipc/window_registry.h"

#include <optional>
#include <string>

namespace orvessa::client {

// The report letter of a command of the "&Reports" menu ('1' ... '9', '0'); 0 for any other.
char ReportLetter(int command);

class ReportManagerLink {
public:
    // The report manager's window by the class of the shared program table.
    static std::optional<ipc::WindowHandle> Window();
    // Asks a running report manager to open the report; false when none runs.
    bool OpenReport(char letter);
    // Tells a running report manager the user id; false only when it could not be told.
    bool NotifyOperator(const std::string &userId);
    // Asks the report manager whose main window has the class to close.
    static void Close(const std::string &windowClass);
    const ipc::SharedMapping &Mapping() const { return mapping_; }

private:
    ipc::SharedMapping mapping_;
};

} // namespace orvessa::client
