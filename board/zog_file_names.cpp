/*
 * Splits file dialog filter text into name and pattern pairs, and completes or numbers picture
 * file names. Both naming functions rely on one rule for what counts as an extension, so a dot in
 * a folder name misleads neither.
 */
#include "board/zog_file_names.h"

#include <cstdio>

namespace orvessa::zog {

namespace {

// Where the file name starts: after the last folder separator of either form.
std::size_t fileNameStart(const std::string &path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the dot before the extension, or npos when the file name has none.
std::size_t extensionDot(const std::string &path) {
    const auto dot = path.rfind('.');
    // "my.pics/SER" has its dot in the folder and "SER." has nothing after it, so both count as
    // having no extension.
    if (dot == std::string::npos || dot < fileNameStart(path) || dot + 1 == path.size())
        return std::string::npos;
    return dot;
}

} // namespace

std::vector<ui::FileFilter> ParseFilterText(std::string_view text) {
    std::vector<ui::FileFilter> filters;
    std::vector<std::string> parts;
    std::size_t from = 0;
    // A piece is kept only when an "@" closes it.
    for (auto at = text.find('@'); at != std::string_view::npos; from = at + 1, at = text.find('@', from))
        parts.emplace_back(text.substr(from, at - from));
    // Stops at an empty name or a name without a pattern.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

std::string WithFilterExtension(const std::string &path, int filterIndex) {
    if (extensionDot(path) != std::string::npos)
        return path;
    static const char *const extensions[] = {".TGA", ".BMP", ".TIF", ".JPG"};
    // Filter indices count from 1.
    const char *extension = filterIndex >= 1 && filterIndex <= 4 ? extensions[filterIndex - 1] : ".TGA";
    std::string out = path;
    // "PIC." with filter 2 becomes PIC.BMP, not PIC..BMP.
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out + extension;
}

std::string SeriesPictureName(const std::string &base, std::uint32_t number) {
    const auto dot = extensionDot(base);
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(number));
    return dot == std::string::npos ? stem + digits : stem + digits + base.substr(dot);
}

} // namespace orvessa::zog
