#pragma once
// Printing without a dialog: pages of a given size in millimetres go to a printer named in the
// settings (the system's default when no name is given) or to a PDF file. Each page is painted
// by the caller on the whole sheet, without margins.
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <string>

class QPainter;
class QPrinter;

namespace orvessa::ui {

struct PrintTarget {
    // A printer by name; empty: the system's default printer. Ignored when pdfFile is set.
    std::string printer;
    // A host path: the pages go to this PDF file instead (replaced when it exists).
    std::string pdfFile;

    static PrintTarget toPrinter(std::string name) { return {std::move(name), {}}; }
    static PrintTarget toPdf(std::string path) { return {{}, std::move(path)}; }
    // "name" or "PDF file path", for messages.
    std::string describe() const;
};

struct PrintJob {
    std::string title; // the document's name in the printer queue and the PDF
    QSizeF pageMm;     // width x height of each page in millimetres
    int pages = 1;
    // Paints page (0-based) with the painter on the sheet; sheet is the whole page in the
    // painter's coordinates.
    std::function<void(QPainter &painter, const QRectF &sheet, int page)> paintPage;
    // Asked before each page and before the document ends (a job's chance to let its window
    // work and its operator cancel); false aborts the job: nothing more is painted and a PDF
    // file is not left behind. A printer whose driver cannot abort gets the pages painted so far.
    std::function<bool()> keepGoing;
};

// The printer a print dialog set up, as a target, with its page in millimetres (as wide as the
// orientation set makes it).
struct PrinterSetup {
    PrintTarget target;
    QSizeF pageMm;
};
PrinterSetup setupOf(const QPrinter &printer);
// The system's default printer with its default page; nullopt when there is none.
std::optional<PrinterSetup> defaultPrinterSetup();

// Prints the job; false with the reason in error when the printer does not exist, the file
// cannot be written, the page size is not positive, there is nothing to paint or the job was
// aborted.
bool printPages(const PrintTarget &target, const PrintJob &job, std::string *error = nullptr);

} // namespace orvessa::ui
