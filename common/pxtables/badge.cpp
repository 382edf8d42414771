/*
 * Places the badge table beside the badge designer's file, by reading that file's path from the
 * ini settings and exchanging its extension.
 */
#include "common/pxtables/badge.h"

#include "platform/ini/ini.h"

namespace {
constexpr std::size_t badgePathBufferSize = 128;
}

pxBadge::pxBadge() { SetBadgePath(); }

void pxBadge::SetBadgePath() {
    const std::string designerFile =
        orvessa::ini::profileString("Badge", "BadgePath", "c:\\qarvo\\velcor.idc", badgePathBufferSize);
    SetTableFile(pxWithDbExtension(designerFile), TableName());
}

std::string pxWithDbExtension(const std::string &path) {
    // Only a dot in the last part of the path starts an extension: "a.b\c" becomes "a.b\c.db".
    const std::size_t nameStart = path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1;
    const std::size_t dot = path.rfind('.');
    const std::string stem = dot != std::string::npos && dot >= nameStart ? path.substr(0, dot) : path;
    return stem + ".db";
}
