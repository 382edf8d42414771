#include "platform/dbengine/network_folder.h"

#include "platform/dbengine/internal.h"
#include "platform/ini/ini.h"

#include <sys/vfs.h>

namespace orvessa::dbengine::detail {

const char *networkFileSystem(long fileSystemType) {
    // The values of <linux/magic.h> (some are not in every version of it).
    switch (static_cast<unsigned long>(fileSystemType) & 0xFFFFFFFFul) {
    case 0x6969: return "NFS";
    case 0x517B: return "SMB";
    case 0xFF534D42: return "CIFS";
    case 0xFE534D42: return "SMB2";
    case 0x564C: return "NCP";
    case 0x73757245: return "Coda";
    case 0x5346414F: // AFS
    case 0x6B414653: return "AFS";
    case 0x00C36400: return "Ceph";
    case 0x01021997: return "9P";
    case 0x65735546: return "FUSE (sshfs or another user-space file system)";
    default: return nullptr;
    }
}

Result checkTableFolder(const std::string &hostFolder, const std::string &tablePath) {
    struct statfs fs {};
    if (::statfs(hostFolder.empty() ? "." : hostFolder.c_str(), &fs) != 0)
        return kOk; // a missing folder is the caller's to report
    const char *kind = networkFileSystem(static_cast<long>(fs.f_type));
    if (!kind || ini::profileInt("Commander", kSingleComputerShareKey, 0) != 0)
        return kOk;
    return fail(kFailure,
                std::string("The table folder is on a network file system (") + kind +
                    "). Table files are for one computer: programs on two computers writing one there damage it. "
                    "Put the tables of a site on several computers on the SQL server (SQL mode, [SQL] UsingSql=1), "
                    "or, when only this computer ever uses the share, set [Commander] " + kSingleComputerShareKey +
                    "=1.",
                {"Table: " + tablePath, "Folder: " + hostFolder});
}

} // namespace orvessa::dbengine::detail
