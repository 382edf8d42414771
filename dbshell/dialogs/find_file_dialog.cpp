/*
 * Asks for a file with the platform's open dialog. The constructor does the whole job: it turns
 * the bar-separated filter into entries, joins these into the dialog's filter text, and returns
 * the choice through the caller's file string.
 */
#include "dbshell/dialogs/find_file_dialog.h"

#include "platform/paths/paths.h"
#include "platform/ui/common_dialogs.h"

namespace orvessa {

namespace {

bool hasWildcard(const std::string &name) { return name.find_first_of("*?") != std::string::npos; }

std::string patternList(std::string pattern) {
    for (char &c : pattern)
        if (c == ';')
            c = ' ';
    return pattern;
}

} // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string &filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "Text|*.txt|All|*.*|" gives four parts and so two entries; the closing bar adds no empty
    // part.
    while (start < filter.size()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilterEntry> entries;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i].empty())
            break; // an empty description ends the list
        entries.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string()});
    }
    return entries;
}

std::string FileDialogFilter(const std::vector<FileFilterEntry> &entries) {
    std::string text;
    for (const FileFilterEntry &e : entries) {
        if (!text.empty())
            text += ";;";
        const std::string patterns = " (" + patternList(e.pattern) + ")";
        // A description that already ends with its patterns is not given them twice: "Text
        // (*.txt)" stays, "Text" becomes "Text (*.txt)".
        const bool shown = e.description.ends_with(patterns);
        text += shown ? e.description : e.description + patterns;
    }
    return text;
}

FindFileDialog::FindFileDialog(QWidget *parent, std::string &file, const std::string &filter,
                               const std::string &title, const std::string &initialFolder) {
    ui::FileDialogSpec request;
    request.title = title;
    request.folder = initialFolder.empty() ? std::string() : paths::hostPath(initialFolder);
    // A pattern is what the filter already shows; only a name is proposed.
    request.fileName = hasWildcard(file) ? std::string() : file;
    request.filter = FileDialogFilter(ParseFileFilter(filter));
    const auto chosen = ui::openFileName(parent, request);
    // Without a choice the proposed name or pattern is lost, and the caller finds an empty string.
    file = chosen ? *chosen : std::string();
}

} // namespace orvessa
