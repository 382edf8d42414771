#pragma once
// Printing without a dialog: pages of a given size in millimetres go to a printer named in the
// settings (the system's default when no name is given) or to a PDF file. Each page is painted
// by the caller on the whole sheet, without margins.
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <string>

class QPainter;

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
};

// Prints the job; false with the reason in error when the printer does not exist, the file
// cannot be written, the page size is not positive or there is nothing to paint.
bool printPages(const PrintTarget &target, const PrintJob &job, std::string *error = nullptr);

} // namespace orvessa::ui
