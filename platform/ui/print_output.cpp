/*
 * Carries the sheets of a job to a printer or a text recorder behind one interface. Creating an
 * output starts nothing: its device can already measure, and the first new sheet begins the
 * document under the name set by then. Later sheets continue that document until it is finished or
 * aborted, and both of these leave the target alone when no sheet was started. The functions that
 * create outputs decide whether the printer is kept or only borrowed.
 */
#include "platform/ui/print_output.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <filesystem>

namespace orvessa::ui {

namespace {

bool fail(std::string *error, const std::string &why) {
    if (error)
        *error = why;
    return false;
}

class PrinterOutput : public PrintOutput {
public:
    // printer is the object in owned, or the caller's when owned is null; a borrowed printer has
    // to outlive the output. Members are destroyed in reverse order, so device_ and painter_ go
    // before the printer they use.
    PrinterOutput(std::unique_ptr<QPrinter> owned, QPrinter &printer)
        : owned_(std::move(owned)), printer_(printer), device_(printer_, painter_) {}
    // An output dropped without finish or abort still ends its painter while the printer exists.
    ~PrinterOutput() override {
        if (painter_.isActive())
            painter_.end();
    }

    PageDevice &device() override { return device_; }

    bool newSheet() override {
        if (!painter_.isActive()) {
            // The name and creator are set before begin, which starts the print job.
            printer_.setDocName(QString::fromStdString(documentName));
            printer_.setCreator(QStringLiteral("Orvessa"));
            if (!painter_.begin(&printer_))
                return false;
            device_.painterBegun();
            // Beginning already opens the first page; calling newPage as well would put an empty
            // sheet in front.
            return true;
        }
        return printer_.newPage();
    }

    // With no sheet started there is nothing to end, which counts as success, and so does a second
    // call.
    bool finish() override { return !painter_.isActive() || painter_.end(); }

    void abort() override {
        if (!painter_.isActive())
            return;
        // Comes before end, which would otherwise complete the document normally. Ending the
        // painter then has to precede the file's removal below, so that nothing more is written to
        // it.
        printer_.abort();
        painter_.end();
        // A PDF writer cannot take back what it wrote; the file goes.
        if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty()) {
            std::error_code ignored;
            std::filesystem::remove(printer_.outputFileName().toStdString(), ignored);
        }
    }

    std::string describe() const override {
        if (printer_.outputFormat() == QPrinter::PdfFormat)
            return "PDF file " + printer_.outputFileName().toStdString();
        return "printer \"" + printer_.printerName().toStdString() + "\"";
    }

private:
    std::unique_ptr<QPrinter> owned_;
    QPrinter &printer_;
    QPainter painter_;
    PainterPageDevice device_;
};

class RecorderOutput : public PrintOutput {
public:
    explicit RecorderOutput(TextRecorder &recorder) : recorder_(recorder) {}

    PageDevice &device() override { return recorder_; }
    bool newSheet() override {
        // The document has to start before the sheet, because starting it sets the recorder's page
        // count back to 0. The first sheet is then page 1.
        if (!started_) {
            recorder_.startDocument(documentName);
            started_ = true;
        }
        recorder_.startSheet();
        return true;
    }
    bool finish() override {
        if (started_)
            recorder_.endDocument(false);
        return true;
    }
    void abort() override {
        if (started_)
            recorder_.endDocument(true);
    }
    std::string describe() const override { return "text recorder"; }

private:
    TextRecorder &recorder_;
    bool started_ = false;
};

} // namespace

bool aimPrinter(QPrinter &printer, const PrintTarget &target, std::string *error) {
    // A PDF file wins over a printer name. The path is not tried here; whether it can be written
    // shows when the painter begins.
    if (!target.pdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(target.pdfFile));
        return true;
    }
    const QPrinterInfo info = target.printer.empty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(QString::fromStdString(target.printer));
    // A null info means that the name matched no printer or that the system has no default.
    if (info.isNull())
        return fail(error, target.printer.empty() ? "no default printer" : "no printer \"" + target.printer + "\"");
    printer.setPrinterName(info.printerName());
    return true;
}

std::unique_ptr<PrintOutput> openPrintOutput(const PrintTarget &target, QSizeF paperMm, std::string *error) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!aimPrinter(*printer, target, error))
        return nullptr;
    // Empty paper skips the change and keeps the printer's own; a size the printer refuses makes
    // the whole call fail instead of printing on other paper.
    if (!paperMm.isEmpty() &&
        !printer->setPageSize(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch))) {
        fail(error, "the printer does not take the paper size");
        return nullptr;
    }
    return outputOwningPrinter(std::move(printer));
}

std::unique_ptr<PrintOutput> outputOwningPrinter(std::unique_ptr<QPrinter> printer) {
    // Taken before the move, which empties the pointer but leaves the printer at its address, so
    // the reference stays valid.
    QPrinter &ref = *printer;
    return std::make_unique<PrinterOutput>(std::move(printer), ref);
}

std::unique_ptr<PrintOutput> outputOnPrinter(QPrinter &printer) {
    return std::make_unique<PrinterOutput>(nullptr, printer);
}

std::unique_ptr<PrintOutput> outputToRecorder(TextRecorder &recorder) {
    return std::make_unique<RecorderOutput>(recorder);
}

} // namespace orvessa::ui
