#pragma once
// The common dialogs (open file, save file, choose folder, choose colour, print setup) behind
// plain functions. A test queues the next answers; without an operator and without a queued
// answer a common dialog is cancelled (logged), never left waiting.
#include <QColor>
#include <optional>
#include <string>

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

// The chosen path, or nullopt when cancelled.
std::optional<std::string> openFileName(QWidget *parent, const FileDialogSpec &request);
std::optional<std::string> saveFileName(QWidget *parent, const FileDialogSpec &request);
std::optional<std::string> chooseFolder(QWidget *parent, const std::string &title, const std::string &start);
std::optional<QColor> chooseColor(QWidget *parent, const std::string &title, QColor initial);
// Lets the operator pick and set up the printer; false when cancelled.
bool printSetup(QWidget *parent, QPrinter &printer);

// Test side: answers for the next common dialogs, taken in order. A path answer serves the
// file and folder dialogs, a colour answer the colour dialog; an empty answer cancels.
struct CommonDialogAnswer {
    CommonDialog kind;
    std::optional<std::string> path;
    std::optional<QColor> color;
    bool accept = true;
};
void queueCommonDialogAnswer(CommonDialogAnswer answer);
void clearCommonDialogAnswers();
// Title of the last common dialog that was asked (answered or not).
std::string lastCommonDialogTitle();

} // namespace orvessa::ui
