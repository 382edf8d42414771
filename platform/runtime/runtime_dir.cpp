/*
 * Chooses the runtime folder from the environment, creates and checks it, and builds endpoint
 * paths inside it. The checks run again at each call, and endpointPath adds the escaped file name
 * after they have passed.
 */
#include "platform/runtime/runtime_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::runtime {

namespace {

std::filesystem::path chosenDir() {
    if (const char *d = std::getenv("ORVESSA_RUNTIME_DIR"); d && *d)
        return d;
    if (const char *x = std::getenv("XDG_RUNTIME_DIR"); x && *x)
        return std::filesystem::path(x) / "orvessa";
    return std::filesystem::temp_directory_path() / ("orvessa-" + std::to_string(getuid()));
}

} // namespace

std::optional<std::filesystem::path> runtimeDir() {
    const std::filesystem::path dir = chosenDir();
    // An existing folder is accepted here and examined below. mkdir makes one level only, so a
    // missing parent is a failure.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "orvessa: cannot create runtime folder %s: %s\n", dir.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link is refused even when it leads to a folder
    // of this user.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        std::fprintf(stderr, "orvessa: runtime folder %s is not a folder of this user\n", dir.c_str());
        return std::nullopt;
    }
    // The mask picks the group and other bits: 0755 leaves 0055 and is tightened to 0700, while
    // 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 0077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        std::fprintf(stderr, "orvessa: cannot make runtime folder %s private\n", dir.c_str());
        return std::nullopt;
    }
    return dir;
}

std::string endpointFileName(const std::string &kind, const std::string &name) {
    static const char hex[] = "0123456789abcdef";
    // The kind goes in unescaped, and a dot in the name is escaped: "mailslot" and "Gate.1" give
    // "mailslot.gate%2e1".
    std::string out = kind + ".";
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::filesystem::path> endpointPath(const std::string &kind, const std::string &name) {
    auto dir = runtimeDir();
    if (!dir)
        return std::nullopt;
    return *dir / endpointFileName(kind, name);
}

} // namespace orvessa::runtime
