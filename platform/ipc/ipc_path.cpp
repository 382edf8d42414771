/*
 * Splits Windows-form endpoint names into computer and name, and decides whether that computer is
 * this one.
 */
#include "platform/ipc/ipc_path.h"

#include <QHostInfo>
#include <QString>

namespace orvessa::ipc {

namespace {

bool equalsNoCase(const std::string &a, const std::string &b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isThisComputer(const std::string &host) {
    return host == "." || equalsNoCase(host, "localhost") || equalsNoCase(host, QHostInfo::localHostName().toStdString());
}

std::optional<IpcPath> parseIpcPath(const std::string &path, const std::string &kind) {
    if (path.size() < 3 || path[0] != '\\' || path[1] != '\\')
        return std::nullopt;
    const auto hostEnd = path.find('\\', 2);
    // A separator at 2 means an empty host, as in three leading backslashes.
    if (hostEnd == std::string::npos || hostEnd == 2)
        return std::nullopt;
    // In \\Server\mailslot\messages hostEnd is 8 and kindEnd is 17, so the host is the 6
    // characters from 2 and the name starts at 18.
    const auto kindEnd = path.find('\\', hostEnd + 1);
    if (kindEnd == std::string::npos || !equalsNoCase(path.substr(hostEnd + 1, kindEnd - hostEnd - 1), kind))
        return std::nullopt;

    IpcPath out;
    // The name is all the rest, so it may hold further backslashes.
    out.name = path.substr(kindEnd + 1);
    if (out.name.empty())
        return std::nullopt;
    const std::string host = path.substr(2, hostEnd - 2);
    if (host == "*") {
        out.scope = IpcPath::Scope::Everywhere;
    } else if (isThisComputer(host)) {
        out.scope = IpcPath::Scope::ThisComputer;
    } else {
        out.scope = IpcPath::Scope::OtherComputer;
        out.host = host;
    }
    return out;
}

} // namespace orvessa::ipc
