/*
 * Prints a job's pages straight to a printer or a PDF file, and describes printers as targets that
 * such a job can use. A run checks the job, picks the printer, sets the sheet and only then begins
 * the painter, since the page setup has to be in place when the first page opens. The caller's
 * callback paints page after page on that one painter and can be asked between pages whether to go
 * on. Each failure returns false and stores a reason if the caller gave a place for it.
 */
#include "platform/ui/printing.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace orvessa::ui {

namespace {

bool fail(std::string *error, const std::string &why) {
    if (error)
        *error = why;
    return false;
}

// The job's sheet, in portrait or landscape as its sides say, without margins.
bool setPage(QPrinter &printer, const PrintJob &job) {
    // The size is given upright and the orientation turns it: 297 x 210 becomes 210 x 297 in
    // landscape. Passing the wide size together with landscape would turn it twice.
    const QSizeF portrait(std::min(job.pageMm.width(), job.pageMm.height()),
                          std::max(job.pageMm.width(), job.pageMm.height()));
    const QPageSize size(portrait, QPageSize::Millimeter, QString::fromStdString(job.title), QPageSize::ExactMatch);
    // The comparison is strict, so a square page counts as portrait.
    const auto orientation = job.pageMm.width() > job.pageMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Puts the painter's origin at the corner of the paper instead of the printable area, to match
    // the zero margins.
    printer.setFullPage(true);
    return printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool choosePrinter(QPrinter &printer, const PrintTarget &target, std::string *error) {
    if (!target.pdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(target.pdfFile));
        return true;
    }
    const QPrinterInfo info = target.printer.empty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(QString::fromStdString(target.printer));
    if (info.isNull())
        return fail(error, target.printer.empty() ? "no default printer" : "no printer \"" + target.printer + "\"");
    printer.setPrinterName(info.printerName());
    return true;
}

// Ends an aborted job: the printer is told, and what a PDF file holds so far is thrown away.
bool abortJob(QPrinter &printer, QPainter &painter, const PrintTarget &target, std::string *error) {
    printer.abort();
    // Ends the painter before the file is removed, so that it no longer writes to it.
    painter.end();
    if (!target.pdfFile.empty())
        QFile::remove(QString::fromStdString(target.pdfFile));
    return fail(error, "aborted");
}

// A job without the callback runs to its end.
bool goOn(const PrintJob &job) { return !job.keepGoing || job.keepGoing(); }

} // namespace

PrinterSetup setupOf(const QPrinter &printer) {
    PrinterSetup setup;
    // PDF format without a file name falls through to the printer's name; an empty name there
    // means the default printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        setup.target = PrintTarget::toPdf(printer.outputFileName().toStdString());
    else
        setup.target = PrintTarget::toPrinter(printer.printerName().toStdString());
    // The full rectangle includes the margins and follows the orientation, so A4 in landscape
    // gives 297 x 210.
    setup.pageMm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    return setup;
}

std::optional<PrinterSetup> defaultPrinterSetup() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    return PrinterSetup{PrintTarget::toPrinter(info.printerName().toStdString()),
                        info.defaultPageSize().size(QPageSize::Millimeter)};
}

std::string PrintTarget::describe() const {
    if (!pdfFile.empty())
        return "PDF file " + pdfFile;
    return printer.empty() ? "the default printer" : "printer \"" + printer + "\"";
}

bool printPages(const PrintTarget &target, const PrintJob &job, std::string *error) {
    // Written as a negated "greater than zero" so that a NaN side is refused too.
    if (!(job.pageMm.width() > 0 && job.pageMm.height() > 0))
        return fail(error, "the page has no size");
    if (job.pages < 1 || !job.paintPage)
        return fail(error, "nothing to print");
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, target, error))
        return false;
    printer.setDocName(QString::fromStdString(job.title));
    printer.setCreator(QStringLiteral("Orvessa"));
    if (!setPage(printer, job))
        return fail(error, "the printer does not take the page size");
    // Declared after the printer, so an early return destroys the painter first, while its printer
    // still exists.
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(error, "cannot print to " + target.describe());
    for (int page = 0; page < job.pages; ++page) {
        if (!goOn(job))
            return abortJob(printer, painter, target, error);
        // The painter's begin has opened the first page, so only later ones need newPage. The
        // message counts from 1: a failure at page = 2 reads "cannot start page 3".
        if (page > 0 && !printer.newPage())
            return fail(error, "cannot start page " + std::to_string(page + 1));
        // Pens, fonts and transforms that paintPage sets are undone by the restore, so each page
        // starts from the same painter state.
        painter.save();
        job.paintPage(painter, QRectF(printer.paperRect(QPrinter::DevicePixel)), page);
        painter.restore();
    }
    // Catches a cancel made while the last page was painted; a job of 3 pages asks up to 4 times.
    if (!goOn(job))
        return abortJob(printer, painter, target, error);
    // Ending can still fail after every page was painted, so success is reported only after it.
    if (!painter.end())
        return fail(error, "cannot finish printing to " + target.describe());
    return true;
}

} // namespace orvessa::ui
