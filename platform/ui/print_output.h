#pragma once
// Where the sheets of a print job go: a printer by name, the default printer or a PDF file
// (through QPrinter), the printer of a print preview, or a text recorder. The program draws
// each sheet through the output's page device, which it may measure before the first sheet.
#include "platform/ui/page_device.h"
#include "platform/ui/printing.h"

#include <QSizeF>
#include <memory>
#include <string>

class QPrinter;

namespace orvessa::ui {

class PrintOutput {
public:
    virtual ~PrintOutput() = default;

    // Measures and draws; usable for measuring before the first sheet.
    virtual PageDevice &device() = 0;
    // Starts the next sheet (the first starts the document); false when the output refused.
    virtual bool newSheet() = 0;
    // Ends the document; false when it could not be finished.
    virtual bool finish() = 0;
    // Drops the document: nothing more is printed and no half-written PDF file stays.
    virtual void abort() = 0;
    // "printer ..." or "PDF file ...", for messages.
    virtual std::string describe() const = 0;

    std::string documentName;
    // The pages asked for (counted from 1); 0: from the first, to the last.
    int fromPage = 0;
    int toPage = 0;
};

// Points printer at target; false with the reason in error when there is no such printer.
bool aimPrinter(QPrinter &printer, const PrintTarget &target, std::string *error = nullptr);
// The printer (or PDF file) of target with paper of paperMm (empty: the printer's own);
// nullptr with the reason in error when there is no such printer.
std::unique_ptr<PrintOutput> openPrintOutput(const PrintTarget &target, QSizeF paperMm = {},
                                             std::string *error = nullptr);
// Sheets onto a printer the output keeps (one set up by a print dialog).
std::unique_ptr<PrintOutput> outputOwningPrinter(std::unique_ptr<QPrinter> printer);
// Sheets onto a printer the caller keeps (the print preview's).
std::unique_ptr<PrintOutput> outputOnPrinter(QPrinter &printer);
// Sheets onto a recorder the caller keeps.
std::unique_ptr<PrintOutput> outputToRecorder(TextRecorder &recorder);

} // namespace orvessa::ui
