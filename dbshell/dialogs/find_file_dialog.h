#pragma once
// The file-open dialog of the graphic, instruction and module editors. Made on the stack, it
// shows the system's file-open dialog at once and leaves the chosen path in the caller's
// text (whole, however long), or the empty text when the operator cancels.
#include <string>
#include <vector>

class QWidget;

namespace orvessa {

// One entry of a filter text: "Bitmap Files (*.bmp)|*.bmp|" holds one.
struct FileFilterEntry {
    std::string description;
    std::string pattern;
};

// The entries of a filter text of description and pattern pairs separated by "|"; the
// trailing "|" ends the list. A text without "|" is one description with no pattern.
std::vector<FileFilterEntry> ParseFileFilter(const std::string &filter);
// The same entries as the file dialog's filter, one a line: the description, then its
// patterns in parentheses (";" in a pattern separates patterns).
std::string FileDialogFilter(const std::vector<FileFilterEntry> &entries);

class FindFileDialog {
public:
    // file: in, the initial name or pattern ("*.BMP"); out, the chosen path or "".
    // initialFolder: a host path or a Windows-form one of the site.
    FindFileDialog(QWidget *parent, std::string &file, const std::string &filter, const std::string &title,
                   const std::string &initialFolder);
};

} // namespace orvessa
