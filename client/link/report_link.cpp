#include "client/link/report_link.h"

#include "client/shell/client_ids.h"
#include "common/names.h"
#include "platform/ipc/window_messages.h"

#include <cstdio>
#include <cstring>

namespace orvessa::client {

namespace {

// Commands 140-149 and their letters; "Point Events" (145) is 7 though it comes before 146.
constexpr char Letters[] = {'1', '2', '3', '4', '5', '7', '6', '8', '9', '0'};

const char *mappingName() { return IniVocabulary[IV_FileMappingReports]; }

} // namespace

char ReportLetter(int command) {
    return command >= CmFirstReportId && command <= CmLastReportId ? Letters[command - CmFirstReportId] : 0;
}

std::optional<ipc::WindowHandle> ReportManagerLink::Window() {
    return ipc::findWindow(ProgramTable[PT_ClassReports], "");
}

bool ReportManagerLink::OpenReport(char letter) {
    const auto window = Window();
    return window && ipc::postWindowMessage(*window, {MsgReportOpen, static_cast<unsigned char>(letter), 0});
}

// The mapping of the previous operator is closed first: kept open, it leaked, and while we
// held it the name stayed with its first size, too small for a longer user id. Should the
// report manager still hold the old one, the name keeps that size: then it cannot be told.
bool ReportManagerLink::NotifyOperator(const std::string &userId) {
    const auto window = Window();
    if (!window)
        return true;
    mapping_.close();
    const std::size_t size = userId.size() + 1;
    if (!mapping_.create(mappingName(), size)) {
        std::fprintf(stderr, "orvessa: cannot make the mapping %s: %s\n", mappingName(),
                     mapping_.lastError().text.c_str());
        return false;
    }
    if (mapping_.size() < size) {
        std::fprintf(stderr, "orvessa: the mapping %s is still held at %zu bytes\n", mappingName(), mapping_.size());
        mapping_.close();
        return false;
    }
    std::memset(mapping_.data(), 0, mapping_.size());
    std::memcpy(mapping_.data(), userId.c_str(), userId.size());
    ipc::postWindowMessage(*window, {MsgReportOperator, 0, 0});
    return true;
}

void ReportManagerLink::Close(const std::string &windowClass) {
    if (windowClass.empty())
        return;
    if (const auto window = ipc::findWindow(windowClass, ""))
        ipc::postWindowMessage(*window, {MsgReportClose, 0, 0});
}

} // namespace orvessa::client
