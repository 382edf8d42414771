/*
 * Reads facts about a PDF by running poppler's command-line tools through the shell and picking
 * the values out of their printed text. The queries share outputOf, which turns a failed command
 * into empty text; each query then gives its own value for "cannot be read". Paths pass through
 * quoted before they enter a command line.
 */
#include "tests/support/pdf_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace orvessa::test {

namespace {

// A point is 1/72 inch and an inch is 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

// Single quotes keep the shell from reading anything in the path; a quote inside closes, escapes
// and reopens them: it's becomes 'it'\''s'.
std::string quoted(const std::filesystem::path &path) {
    std::string out = "'";
    for (char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command's standard output; empty when it fails.
std::string outputOf(const std::string &command) {
    std::string out;
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    // A failing status also discards what was already read, so callers never parse partial output.
    return pclose(pipe) == 0 ? out : std::string();
}

} // namespace

std::string pdfText(const std::filesystem::path &pdf) { return outputOf("pdftotext -layout " + quoted(pdf) + " -"); }

int pdfPages(const std::filesystem::path &pdf) {
    std::smatch match;
    const std::string info = outputOf("pdfinfo " + quoted(pdf));
    if (!std::regex_search(info, match, std::regex(R"(Pages:\s+(\d+))")))
        return -1;
    return std::stoi(match[1]);
}

// A list with four line ends means 4 - 2 = 2 pictures; a PDF without pictures gives 0, not -1.
int pdfImages(const std::filesystem::path &pdf) {
    const std::string list = outputOf("pdfimages -list " + quoted(pdf));
    if (list.empty())
        return -1;
    // Two heading lines, then one line per picture.
    return static_cast<int>(std::count(list.begin(), list.end(), '\n')) - 2;
}

// The four groups are width, height, x-ppi and y-ppi. The heading lines do not start with a
// number, so they fail to match and are skipped.
std::vector<PdfPicture> pdfPictures(const std::filesystem::path &pdf) {
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    static const std::regex line(R"(^\s*\d+\s+\d+\s+\w+\s+(\d+)\s+(\d+)\s+\S+\s+\d+\s+\d+\s+\S+\s+\S+\s+\d+\s+\d+\s+(\d+)\s+(\d+))");
    std::vector<PdfPicture> pictures;
    const std::string list = outputOf("pdfimages -list " + quoted(pdf));
    std::size_t from = 0;
    for (auto end = list.find('\n'); end != std::string::npos; from = end + 1, end = list.find('\n', from)) {
        const std::string text = list.substr(from, end - from);
        std::smatch match;
        if (std::regex_search(text, match, line))
            pictures.push_back({std::stoi(match[1]), std::stoi(match[2]), std::stod(match[3]), std::stod(match[4])});
    }
    return pictures;
}

bool pdfExtractPictures(const std::filesystem::path &pdf, const std::filesystem::path &prefix) {
    return std::system(("pdfimages -png " + quoted(pdf) + " " + quoted(prefix) + " 2>/dev/null").c_str()) == 0;
}

// A page of 595 x 842 pts gives about 209.9 x 297.0 mm; without a match the defaults of -1 stay.
PageSizeMm pdfPageSize(const std::filesystem::path &pdf) {
    std::smatch match;
    const std::string info = outputOf("pdfinfo " + quoted(pdf));
    if (!std::regex_search(info, match, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")))
        return {};
    return {std::stod(match[1]) * kMmPerPoint, std::stod(match[2]) * kMmPerPoint};
}

} // namespace orvessa::test
