// DataWindow: the warning when the disk of the working folder runs short of space. The folder's
// mount point stands where the drive letter stood.
#include "dbshell/shell/data_window.h"

#include "common/names.h"
#include "custlib/about_dialog.h"
#include "dbshell/shell/shell_program.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_registry.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QStorageInfo>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr const char *Product = "Velcor Access";
constexpr std::size_t DiskWarningLength = 30;

} // namespace

bool DataWindow::CheckDiskSpace(long long requiredMB) {
    // The monitoring programs warn of it themselves.
    const bool stationRuns = ipc::findWindow(ProgramTable[PT_ClassClient], "").has_value();
    std::string required = std::to_string(requiredMB);
    if (requiredMB == 0) {
        required = ini::profileString(Product, IniVocabulary[IV_DiskWarning], "5", DiskWarningLength);
        requiredMB = std::atoll(required.c_str());
    }
    if (requiredMB == 0)
        return false;
    const QString folder = QDir::currentPath();
    const long long freeMB = GetDiskFreeMB(folder.toStdString());
    if (freeMB == -1)
        return false;
    if (stationRuns || freeMB >= requiredMB)
        return true;
    const std::string drive = QStorageInfo(folder).rootPath().toStdString();
    const std::string text = "Drive " + drive + ":" + " has only " + std::to_string(freeMB) + " MB of space left." +
                             "\n\nTo ensure " + Product + " works properly, you need at least " + required +
                             " MB free." + "\n\nPlease free up some space soon.";
    ui::messageBox(this, text, RunningShellProgram().title, ui::BoxOk | ui::BoxIconExclamation);
    return true;
}

} // namespace orvessa
