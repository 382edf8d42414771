#pragma once
// The common dialogs (open file, save file, choose folder, choose colour, print setup) behind
// plain functions. A test queues the next answers; without an operator and without a queued
// answer a common dialog is cancelled (logged), never left waiting.
#include <QColor>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QPrinter;

namespace orvessa::ui {

enum class CommonDialog { OpenFile, SaveFile, ChooseFolder, ChooseColor, PrintSetup };

struct FileDialogSpec {
    std::string title;
    std::string folder;     // start folder, host form
    std::string fileName;   // proposed name
    std::string filter;     // "Bitmaps (*.bmp);;All files (*)"
};

// One entry of a file dialog's filter list: "TGA" and "*.tga". "*.*" takes every name, with an
// extension or without, as it does on Windows.
struct FileFilter {
    std::string name;
    std::string pattern;
};

// The open-file dialog with a list of filters, one of them chosen (counted from 1, as the
// filter index of the system's dialog); fileMustExist false lets any name in an existing
// folder be chosen (only the path must exist), so the dialog also names files to write.
struct FileChoiceRequest {
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;
    bool fileMustExist = true;
    std::string folder;
    std::string fileName;
};

// The path chosen and the filter chosen with it.
struct FileChoice {
    std::string path;
    int filterIndex = 1;
};
std::optional<FileChoice> chooseFile(QWidget *parent, const FileChoiceRequest &request);

// The chosen path, or nullopt when cancelled.
std::optional<std::string> openFileName(QWidget *parent, const FileDialogSpec &request);
std::optional<std::string> saveFileName(QWidget *parent, const FileDialogSpec &request);
std::optional<std::string> chooseFolder(QWidget *parent, const std::string &title, const std::string &start);
std::optional<QColor> chooseColor(QWidget *parent, const std::string &title, QColor initial);
// Lets the operator pick and set up the printer; false when cancelled. The printer chosen is the
// QPrinter's: a printer by name, or PDF output into a file.
bool printSetup(QWidget *parent, QPrinter &printer);

// Test side: answers for the next common dialogs, taken in order. A path answer serves the
// file and folder dialogs, a colour answer the colour dialog; an empty answer cancels. A print
// setup answered with a path chooses PDF output into that file. A file dialog with filters
// gives the filter index answered (0: the one it offered).
struct CommonDialogAnswer {
    CommonDialog kind;
    std::optional<std::string> path;
    std::optional<QColor> color;
    bool accept = true;
    int filterIndex = 0;
};
void queueCommonDialogAnswer(CommonDialogAnswer answer);
void clearCommonDialogAnswers();
// Title of the last common dialog that was asked (answered or not).
std::string lastCommonDialogTitle();

} // namespace orvessa::ui
