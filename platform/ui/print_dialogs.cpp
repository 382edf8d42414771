/*
 * Runs the print, preview and font dialogs, or lets a queued answer stand in for the operator.
 * Each call takes the oldest queued entry first; only when there is none to use does it check for
 * an operator, and without one it logs and returns as cancelled. The print dialog ends in an
 * output that keeps its own printer and carries the page range. The preview works on a printer
 * that lives as long as the call and draws through short-lived outputs on it. The queues are
 * shared by the whole process, so an entry not taken waits for the next dialog of its kind until
 * it is cleared.
 */
#include "platform/ui/print_dialogs.h"

#include "platform/ui/operator_presence.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>

namespace orvessa::ui {

namespace {

// One queue of test answers per kind of dialog.
template <typename T> class AnswerQueue {
public:
    void push(T answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    // The check for empty and the removal happen under one lock, so two callers cannot get the
    // same answer.
    std::optional<T> take() {
        std::lock_guard lock(mutex_);
        if (answers_.empty())
            return std::nullopt;
        // Moved out first, because pop_front destroys the element.
        T answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        answers_.clear();
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return answers_.size();
    }

private:
    std::mutex mutex_;
    std::deque<T> answers_;
};

AnswerQueue<PrintDialogAnswer> printAnswers;
AnswerQueue<PreviewDriver> previewDrivers;
// The inner optional is the answer itself, so a queued cancel (an empty inner value) differs from
// an empty queue (nothing taken).
AnswerQueue<std::optional<FontChoice>> fontAnswers;

void logCancelled(const char *what, const std::string &title) {
    std::fprintf(stderr, "orvessa: %s \"%s\" cancelled (no operator)\n", what, title.c_str());
}

// Null covers both a refusal and a printer that could not be opened, so the caller treats the two
// alike.
std::unique_ptr<PrintOutput> outputForAnswer(const PrintDialogAnswer &answer, const std::string &title) {
    if (!answer.accept)
        return nullptr;
    std::unique_ptr<PrintOutput> output;
    std::string why;
    // A recorder takes precedence over the target and the paper. The output only refers to it, so
    // it has to outlive the output.
    if (answer.recorder)
        output = outputToRecorder(*answer.recorder);
    else
        output = openPrintOutput(answer.target, answer.paperMm, &why);
    if (!output) {
        std::fprintf(stderr, "orvessa: print dialog \"%s\": %s; cancelled\n", title.c_str(), why.c_str());
        return nullptr;
    }
    output->fromPage = answer.fromPage;
    output->toPage = answer.toPage;
    return output;
}

void setPaper(QPrinter &printer, QSizeF paperMm) {
    // A size with a side of zero or less, such as a default QSizeF, counts as empty and leaves the
    // printer's paper alone. FuzzyMatch lets a size close to a standard one be taken as that
    // standard size.
    if (!paperMm.isEmpty())
        printer.setPageSize(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
}

// The preview's Print button prints through the caller, so it meets the program's own print
// dialog and rights instead of the one the preview would open.
void takeOverPrintButton(QPrintPreviewDialog &dialog, bool enabled, PreviewResult &result) {
    QAction *print = previewPrintAction(dialog);
    if (!print)
        return;
    // Has to come before the connect below: that connection also has the dialog as its receiver
    // and would be removed along with the dialog's own.
    QObject::disconnect(print, &QAction::triggered, &dialog, nullptr);
    // The lambda writes to result by reference while the dialog runs, so the variable has to stay
    // alive until the dialog is done.
    QObject::connect(print, &QAction::triggered, &dialog, [&dialog, &result] {
        result = PreviewResult::PrintAsked;
        dialog.accept();
    });
    print->setEnabled(enabled);
}

} // namespace

std::unique_ptr<PrintOutput> runPrintDialog(QWidget *parent, const PrintDialogRequest &request) {
    if (auto answer = printAnswers.take()) {
        auto output = outputForAnswer(*answer, request.title);
        // The name is set here because a queued answer carries none; the output reads it when its
        // first sheet starts.
        if (output)
            output->documentName = request.documentName;
        return output;
    }
    if (!hasOperator()) {
        logCancelled("print dialog", request.title);
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    aimPrinter(*printer, request.printer);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setMinMax(1, request.maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The page numbers count only when a range was chosen: pages 3 to 5 give 3 and 5, all pages
    // give 0 and 0. They are read now because the printer is moved into the output below.
    const bool range = printer->printRange() == QPrinter::PageRange;
    const int from = range ? printer->fromPage() : 0;
    const int to = range ? printer->toPage() : 0;
    auto output = outputOwningPrinter(std::move(printer));
    output->documentName = request.documentName;
    output->fromPage = from;
    output->toPage = to;
    return output;
}

void queuePrintDialogAnswer(PrintDialogAnswer answer) { printAnswers.push(std::move(answer)); }
void clearPrintDialogAnswers() { printAnswers.clear(); }
std::size_t pendingPrintDialogAnswers() { return printAnswers.size(); }

PreviewResult runPrintPreview(QWidget *parent, const PreviewRequest &request) {
    // An empty function stands for no driver, so a queued empty driver leads to the normal path as
    // well.
    PreviewDriver driver = previewDrivers.take().value_or(PreviewDriver());
    if (!driver && !hasOperator()) {
        logCancelled("print preview", request.title);
        return PreviewResult::Closed;
    }
    QPrinter printer(QPrinter::HighResolution);
    aimPrinter(printer, request.printer);
    setPaper(printer, request.paperMm);
    // Runs after the printer and paper are set, so the layout sees the final page. The output is a
    // temporary that is gone after this condition, so prepare must not keep a reference to it.
    if (request.prepare && !request.prepare(*outputOnPrinter(printer)))
        return PreviewResult::Closed;
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    // A fresh output for each request makes its first sheet begin the document again. Finishing it
    // ends the painter, which frees the printer for the next request.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&request](QPrinter *target) {
        auto output = outputOnPrinter(*target);
        output->documentName = request.title;
        if (request.paint)
            request.paint(*output);
        output->finish();
    });
    // Stays Closed unless the Print button's handler changes it, which covers closing the window
    // in other ways.
    PreviewResult result = PreviewResult::Closed;
    takeOverPrintButton(dialog, request.printEnabled, result);
    if (!driver) {
        dialog.exec();
        return result;
    }
    dialog.show();
    // Lets the shown window handle its pending events before the driver looks at it.
    QApplication::processEvents();
    driver(dialog);
    // A driver that pressed Print has already closed the window through accept, and its result
    // stays PrintAsked.
    if (dialog.isVisible())
        dialog.reject();
    return result;
}

void queuePreviewDriver(PreviewDriver driver) { previewDrivers.push(std::move(driver)); }
void clearPreviewDrivers() { previewDrivers.clear(); }

QAction *previewPrintAction(QPrintPreviewDialog &preview) {
    // Compares with Qt's translated label, so the button is also found when a translation is
    // installed.
    for (QAction *action : preview.findChildren<QAction *>())
        if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print"))
            return action;
    return nullptr;
}

int previewPageCount(QPrintPreviewDialog &preview) {
    auto *widget = preview.findChild<QPrintPreviewWidget *>();
    return widget ? widget->pageCount() : 0;
}

std::optional<FontChoice> chooseFont(QWidget *parent, const std::string &title, const FontChoice &initial) {
    // Unwraps only the outer optional; a queued cancel is returned as nullopt.
    if (auto answer = fontAnswers.take())
        return *answer;
    if (!hasOperator()) {
        logCancelled("font dialog", title);
        return std::nullopt;
    }
    QFont start(QString::fromStdString(initial.face));
    // Sizes travel as tenths of a point: 105 starts the dialog at 10.5, and 10.5 comes back as
    // 105.
    start.setPointSizeF(initial.pointSizeTenths / 10.0);
    start.setBold(initial.bold);
    start.setItalic(initial.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, parent, QString::fromStdString(title));
    if (!ok)
        return std::nullopt;
    // Rounding keeps a floating-point error from losing a tenth. Weights heavier than Bold are
    // also reported as bold, so the exact weight is not kept.
    return FontChoice{chosen.family().toStdString(), static_cast<int>(std::lround(chosen.pointSizeF() * 10)),
                      chosen.weight() >= QFont::Bold, chosen.italic()};
}

void queueFontDialogAnswer(std::optional<FontChoice> answer) { fontAnswers.push(std::move(answer)); }
void clearFontDialogAnswers() { fontAnswers.clear(); }

} // namespace orvessa::ui
