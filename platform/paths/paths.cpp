/*
 * Turns a configured path into a host path: a drive path goes below the site root under its
 * lower-case drive letter, and other paths just have their backslashes turned. The drive test
 * decides this, and joinPath uses the same test to pick a separator.
 */
#include "platform/paths/paths.h"

#include <cctype>
#include <cstdlib>

namespace orvessa::paths {

namespace {

bool isDriveForm(const std::string &p) {
    // "C:", "C:\a" and "C:/a" match; "C:a" does not and is treated as a plain relative path. The
    // cast matters because isalpha is undefined for negative char values.
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
           (p.size() == 2 || p[2] == '\\' || p[2] == '/');
}

std::string slashes(std::string p) {
    for (char &c : p)
        if (c == '\\')
            c = '/';
    return p;
}

} // namespace

std::filesystem::path siteRoot() {
    if (const char *r = std::getenv("ORVESSA_SITE_ROOT"); r && *r)
        return r;
    if (const char *x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::filesystem::path(x) / "orvessa" / "site";
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/orvessa/site";
}

std::string hostPath(const std::string &path) {
    if (!isDriveForm(path))
        return slashes(path);
    std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    std::string rest = slashes(path.substr(2));
    // "C:\Data\History" leaves "/Data/History" here; dropping the leading slash lets one separator
    // be added below, giving <site root>/c/Data/History. Letter case after the drive is kept.
    while (!rest.empty() && rest.front() == '/')
        rest.erase(rest.begin());
    std::string out = (siteRoot() / drive).string();
    if (!rest.empty())
        out += "/" + rest;
    else if (path.size() > 2)
        out += "/"; // "C:\" names the folder itself
    return out;
}

bool isDrivePath(const std::string &path) { return isDriveForm(path); }

std::string joinPath(const std::string &folder, const std::string &name) {
    if (folder.empty())
        return name;
    const char last = folder.back();
    if (last == '\\' || last == '/')
        return folder + name;
    const bool windowsForm = isDriveForm(folder) || folder.find('\\') != std::string::npos;
    return folder + (windowsForm ? "\\" : "/") + name;
}

} // namespace orvessa::paths
