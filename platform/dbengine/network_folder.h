#pragma once
// Table files belong to one computer. SQLite's locks do not hold between computers on a network
// file system, so two programs on two computers writing one table there damage it without a
// word. A folder on NFS, SMB/CIFS, AFS, Ceph, 9P or a user-space file system (FUSE: sshfs and
// the like) is refused before a table file there is opened or made, unless [Commander]
// "SingleComputerShare" says only this computer ever uses the share. Sites on several
// computers keep their tables on the SQL server.
#include "platform/dbengine/dbengine.h"

#include <string>

namespace orvessa::dbengine::detail {

inline constexpr const char *kSingleComputerShareKey = "SingleComputerShare"; // of section [Commander]

// The name of the network file system a statfs f_type belongs to; null for any other.
const char *networkFileSystem(long fileSystemType);

// kOk when table files may live in the host folder; else kFailure with the reason (naming SQL
// mode and the setting) in lastError(). A folder whose type cannot be read is let through.
Result checkTableFolder(const std::string &hostFolder, const std::string &tablePath);

} // namespace orvessa::dbengine::detail
