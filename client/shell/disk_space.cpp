// ZandrelWindow: the warning when the database's drive runs short of space.
#include "client/shell/zandrel_window.h"

#include "common/names.h"
#include "common/pxmanager.h"
#include "custlib/about_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <cctype>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr const char *Product = "Velcor Access";

// The drive letter of a "D:\..." folder; a host folder names itself.
std::string driveOf(const std::string &folder) {
    if (folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':')
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0]))));
    return folder;
}

} // namespace

// A limit of 0 reads [Velcor Access] "Disk Warning" (default 5 MB), where 0 means no check.
// False when nothing was checked; true otherwise, with the warning shown when space is short.
bool ZandrelWindow::CheckDiskSpace(long long limitMB) {
    if (limitMB == 0)
        limitMB = std::atoll(ini::profileString(Product, IniVocabulary[IV_DiskWarning], "5", 30).c_str());
    if (limitMB == 0)
        return false;
    const std::string folder = pxSettings().dataFolder;
    const long long freeMB = GetDiskFreeMB(folder);
    if (freeMB < 0)
        return false;
    if (freeMB >= limitMB)
        return true;
    const std::string text = "Drive " + driveOf(folder) + ":" + " has only " + std::to_string(freeMB) +
                             " MB of space left." + "\n\nTo ensure " + Product + " works properly, you need at least " +
                             std::to_string(limitMB) + " MB free." + "\n\nPlease free up some space soon.";
    ui::messageBox(this, text, ProgramTable[PT_TitleClient], ui::BoxOk | ui::BoxIconExclamation);
    return true;
}

} // namespace orvessa
