/*
 * Puts one gate, scriptedAnswer, in front of the Qt dialogs. Each dialog function asks it first:
 * an answer that comes back is turned into the function's result and no window opens, while
 * nullopt lets the real dialog run. The answer queue and the last title are shared by all dialog
 * kinds, so queued answers must stand in the order in which the dialogs will be asked. Cancelling
 * reaches the caller as nullopt, or as false from printSetup.
 */
#include "platform/ui/common_dialogs.h"

#include "platform/ui/operator_presence.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdio>
#include <deque>
#include <mutex>

namespace orvessa::ui {

namespace {

// Guards both the queue and lastTitle; scriptedAnswer releases it before a real dialog opens.
std::mutex answersMutex;
std::deque<CommonDialogAnswer> queuedAnswers;
std::string lastTitle;

const char *kindName(CommonDialog kind) {
    switch (kind) {
    case CommonDialog::OpenFile: return "open file";
    case CommonDialog::SaveFile: return "save file";
    case CommonDialog::ChooseFolder: return "choose folder";
    case CommonDialog::ChooseColor: return "choose colour";
    case CommonDialog::PrintSetup: return "print setup";
    }
    return "?";
}

// A queued answer when there is one; a cancelling answer when nobody can answer; nullopt
// when the real dialog should run. An answer queued for another kind of dialog is a test
// fault, reported and treated as cancel.
std::optional<CommonDialogAnswer> scriptedAnswer(CommonDialog kind, const std::string &title) {
    std::lock_guard lock(answersMutex);
    // Recorded before any decision, so the title is known even when the dialog is cancelled or
    // answered from the queue.
    lastTitle = title;
    // The queue comes before the operator check, so queued answers work in a run without an
    // operator.
    if (!queuedAnswers.empty()) {
        CommonDialogAnswer answer = queuedAnswers.front();
        // Taken off before the kind is compared: a mismatched answer is used up too, and the next
        // dialog gets the one behind it.
        queuedAnswers.pop_front();
        if (answer.kind != kind) {
            std::fprintf(stderr, "orvessa: %s dialog \"%s\" got an answer queued for a %s dialog; cancelled\n",
                         kindName(kind), title.c_str(), kindName(answer.kind));
            // A filled optional with accept false means "cancelled"; returning nullopt here would
            // open the real dialog.
            return CommonDialogAnswer{kind, std::nullopt, std::nullopt, false};
        }
        return answer;
    }
    if (!hasOperator()) {
        std::fprintf(stderr, "orvessa: %s dialog \"%s\" cancelled (no operator)\n", kindName(kind), title.c_str());
        return CommonDialogAnswer{kind, std::nullopt, std::nullopt, false};
    }
    return std::nullopt;
}

// An accepted answer that carries no path also comes out as nullopt, the same as a cancel.
std::optional<std::string> pathAnswer(const CommonDialogAnswer &a) {
    return a.accept ? a.path : std::nullopt;
}

std::optional<std::string> fromQt(const QString &s) {
    // Qt's static file functions report a cancel as an empty string.
    if (s.isEmpty())
        return std::nullopt;
    return s.toStdString();
}

// Folder "/tmp" with name "a.bmp" gives "/tmp/a.bmp"; with one of them empty the other stands
// alone, and with both empty the result is empty.
QString startPath(const FileDialogSpec &request) {
    if (request.fileName.empty())
        return QString::fromStdString(request.folder);
    if (request.folder.empty())
        return QString::fromStdString(request.fileName);
    return QString::fromStdString(request.folder + "/" + request.fileName);
}

QString qtPattern(const std::string &pattern) {
    // Qt would take "*.*" literally and hide names without a dot.
    return pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern);
}

// Builds entries such as "TGA (*.tga)" in the order given; chooseFile relies on that order to turn
// list positions into filter indexes.
QStringList qtFilters(const std::vector<FileFilter> &filters) {
    QStringList out;
    for (const FileFilter &f : filters)
        out.append(QStringLiteral("%1 (%2)").arg(QString::fromStdString(f.name), qtPattern(f.pattern)));
    return out;
}

} // namespace

std::optional<FileChoice> chooseFile(QWidget *parent, const FileChoiceRequest &request) {
    if (auto a = scriptedAnswer(CommonDialog::OpenFile, request.title)) {
        if (!a->accept || !a->path)
            return std::nullopt;
        return FileChoice{*a->path, a->filterIndex > 0 ? a->filterIndex : request.filterIndex};
    }
    // startPath reads only the folder and file name, so the filter text is left empty here and the
    // filters are set separately below.
    QFileDialog dialog(parent, QString::fromStdString(request.title), startPath({request.title, request.folder,
                                                                                 request.fileName, {}}));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = qtFilters(request.filters);
    dialog.setNameFilters(filters);
    // The request counts from 1 and the list from 0; an index outside the list, or an empty list,
    // leaves the dialog's own selection.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 for a filter not in the list, so chosen becomes 0 and the requested index
    // is returned instead. With the second filter selected it gives 1, and chosen is 2.
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return FileChoice{dialog.selectedFiles().front().toStdString(), chosen > 0 ? chosen : request.filterIndex};
}

std::optional<std::string> openFileName(QWidget *parent, const FileDialogSpec &request) {
    if (auto a = scriptedAnswer(CommonDialog::OpenFile, request.title))
        return pathAnswer(*a);
    return fromQt(QFileDialog::getOpenFileName(parent, QString::fromStdString(request.title), startPath(request),
                                               QString::fromStdString(request.filter)));
}

std::optional<std::string> saveFileName(QWidget *parent, const FileDialogSpec &request) {
    if (auto a = scriptedAnswer(CommonDialog::SaveFile, request.title))
        return pathAnswer(*a);
    return fromQt(QFileDialog::getSaveFileName(parent, QString::fromStdString(request.title), startPath(request),
                                               QString::fromStdString(request.filter)));
}

std::optional<std::string> chooseFolder(QWidget *parent, const std::string &title, const std::string &start) {
    if (auto a = scriptedAnswer(CommonDialog::ChooseFolder, title))
        return pathAnswer(*a);
    return fromQt(QFileDialog::getExistingDirectory(parent, QString::fromStdString(title),
                                                    QString::fromStdString(start)));
}

std::optional<QColor> chooseColor(QWidget *parent, const std::string &title, QColor initial) {
    if (auto a = scriptedAnswer(CommonDialog::ChooseColor, title))
        return a->accept ? a->color : std::nullopt;
    const QColor c = QColorDialog::getColor(initial, parent, QString::fromStdString(title));
    // getColor returns an invalid colour when the dialog is cancelled.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool printSetup(QWidget *parent, QPrinter &printer) {
    // The title is fixed because the caller passes none; lastCommonDialogTitle then reports
    // "Print".
    if (auto a = scriptedAnswer(CommonDialog::PrintSetup, "Print")) {
        // Accepting without a path returns true and leaves the printer as the caller set it up.
        if (a->accept && a->path) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(*a->path));
        }
        return a->accept;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void queueCommonDialogAnswer(CommonDialogAnswer answer) {
    std::lock_guard lock(answersMutex);
    queuedAnswers.push_back(std::move(answer));
}

void clearCommonDialogAnswers() {
    std::lock_guard lock(answersMutex);
    // Only the answers go; lastTitle keeps its value.
    queuedAnswers.clear();
}

std::string lastCommonDialogTitle() {
    std::lock_guard lock(answersMutex);
    return lastTitle;
}

} // namespace orvessa::ui
