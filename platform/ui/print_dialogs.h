#pragma once
// The print dialog, the print preview and the font dialog, behind "next answer" hooks like the
// other common dialogs: a test queues what the operator would do; without an operator and
// without a queued answer the dialog is cancelled (logged), never left waiting.
#include "platform/ui/print_output.h"

#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QPrintPreviewDialog;
class QWidget;

namespace orvessa::ui {

struct PrintDialogRequest {
    std::string title = "Print";
    std::string documentName;
    PrintTarget printer;  // the printer the dialog starts from (empty: the default one)
    int maxPage = 0xFFFF; // the highest page the range may name
};

// The print dialog: the output the operator chose (printer, or PDF file, and the pages), or
// nullptr when cancelled.
std::unique_ptr<PrintOutput> runPrintDialog(QWidget *parent, const PrintDialogRequest &request);

// Test side of the print dialog.
struct PrintDialogAnswer {
    bool accept = true;
    PrintTarget target;                // a printer by name or a PDF file (empty: the default printer)
    TextRecorder *recorder = nullptr;  // or sheets into a recorder the test keeps
    QSizeF paperMm;                    // the paper chosen (empty: the printer's own)
    int fromPage = 0;                  // 0: all pages
    int toPage = 0;
};
void queuePrintDialogAnswer(PrintDialogAnswer answer);
void clearPrintDialogAnswers();
std::size_t pendingPrintDialogAnswers();

struct PreviewRequest {
    std::string title;
    PrintTarget printer;      // whose paper and resolution the preview shows (empty: the default printer)
    QSizeF paperMm;           // empty: the printer's own
    bool printEnabled = true; // the preview's Print button
    // Called once with the preview's printer before the window opens (to lay the document
    // out); false: no preview.
    std::function<bool(PrintOutput &output)> prepare;
    // Draws the whole document on the output; called whenever the preview needs its pages
    // (at the start, after the paper or orientation changed).
    std::function<void(PrintOutput &output)> paint;
};

enum class PreviewResult { Closed, PrintAsked };

// The print preview window, modal; PrintAsked when its Print button was pressed (the window
// has closed then and the caller prints).
PreviewResult runPrintPreview(QWidget *parent, const PreviewRequest &request);

// Test side: the next preview runs this driver with the window shown instead of waiting; the
// driver looks and presses buttons. A preview the driver left open is closed.
using PreviewDriver = std::function<void(QPrintPreviewDialog &preview)>;
void queuePreviewDriver(PreviewDriver driver);
void clearPreviewDrivers();
// The preview's Print button; its number of pages.
QAction *previewPrintAction(QPrintPreviewDialog &preview);
int previewPageCount(QPrintPreviewDialog &preview);

struct FontChoice {
    std::string face;
    int pointSizeTenths = 120;
    bool bold = false;
    bool italic = false;
};

// The font dialog; the chosen font, or nullopt when cancelled.
std::optional<FontChoice> chooseFont(QWidget *parent, const std::string &title, const FontChoice &initial);
// Test side: the next font dialog answers this (nullopt: cancel).
void queueFontDialogAnswer(std::optional<FontChoice> answer);
void clearFontDialogAnswers();

} // namespace orvessa::ui
