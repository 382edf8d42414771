/*
 * Runs the commands that arrive over DDE against one layout, one selected row and at most one job.
 * execute parses, checks with takes() and then calls a handler. A capture or print is only started
 * there: the handler sets busy_, and a zero timer does the work from the event loop once the
 * execute has returned. A capture goes on through loadCapturePicture and the window's closed()
 * signal to finishCapture, a print through printRecord, and both end in endJob. row_ is a cached
 * copy that rereadRow renews whenever the selection, the layout or a job may have changed it.
 */
#include "tools/badgedesigner/designer/designer.h"

#include "custlib/badging_settings.h"
#include "platform/paths/paths.h"
#include "tools/badgedesigner/designer/capture_window.h"
#include "tools/badgedesigner/designer/pictures.h"
#include "tools/badgedesigner/designer/trace.h"

#include <QString>
#include <QTimer>
#include <cmath>
#include <filesystem>

namespace badgedesigner {

namespace {

// The printed page in millimetres. Layout files measure the same card in tenths of a millimetre.
constexpr double kCardWidthMm = 85.6;
constexpr double kCardHeightMm = 54.0;

// The folder the card program reads the pictures from, as a host path; empty when the
// settings give none.
std::string pictureFolder() {
    nstring folder;
    if (!orvessa::TBadgingSettings().GetPictureDir(folder))
        return {};
    return orvessa::paths::hostPath(folder.Text());
}

std::string numberText(double value) {
    char text[32];
    // Prints a key without decimals or an exponent: 123456789012345 stays as typed, where the
    // default formatting of a double would shorten it.
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

} // namespace

// The settings are copied, but the trace is kept as a reference and must outlive the designer,
// whose destructor may still write to it.
Designer::Designer(const Settings &settings, Trace &trace, QObject *parent)
    : QObject(parent), settings_(settings), trace_(trace), mode_(settings.mode) {}

Designer::~Designer() { abandonCapture(); }

std::string Designer::keyText() const { return numberText(selected_.value_or(0)); }

bool Designer::refuse(const std::string &shown, const std::string &why) {
    trace_.line(shown + ": refused, " + why);
    return false;
}

bool Designer::execute(std::string_view text) {
    const std::string shown = "execute " + Trace::quoted(text);
    std::string why;
    const std::optional<Command> command = parseCommand(text, &why);
    if (!command)
        return refuse(shown, why);
    // Has to come before takes(), which refuses the job when row_ is empty. While busy the read is
    // skipped, since takes() refuses the job anyway.
    if ((command->kind == Command::Kind::Capture || command->kind == Command::Kind::Print) && !busy_)
        rereadRow(); // the card program may have written the row since it was selected
    if (const auto reason = takes(*command))
        return refuse(shown, *reason);
    switch (command->kind) {
    case Command::Kind::Open: return openLayoutFile(shown, command->path);
    case Command::Kind::Select: select(shown, command->dataKey); return true;
    case Command::Kind::Capture: startCapture(shown, command->capture); return true;
    case Command::Kind::Print: startPrint(shown); return true;
    case Command::Kind::DdeModeOn: setDdeMode(shown); return true;
    }
    return refuse(shown, "not a command");
}

bool Designer::openLayoutFile(const std::string &shown, const std::string &path) {
    bool created = false;
    std::string why;
    // Read into a local first, so a file that cannot be used leaves layout_ and layoutPath_ as
    // they were.
    std::optional<BadgeLayout> layout = openLayout(orvessa::paths::hostPath(path), &created, &why);
    if (!layout)
        return refuse(shown, why + "; the layout open stays");
    const std::size_t count = layout->templates().size();
    trace_.line(shown + ": ok (" + std::to_string(count) + (count == 1 ? " template" : " templates") +
                (created ? ", a new layout file)" : ")"));
    layout_ = std::move(layout);
    layoutPath_ = path;
    // A table that cannot be made is traced but does not undo the open: the layout is already in
    // place and the execute still counts as taken.
    if (!createBadgeTable(&why))
        trace_.line("badge table: " + why);
    // Needed after layout_ is set, because rereadRow reads nothing without a layout; a record
    // selected earlier gets its row here.
    rereadRow();
    return true;
}

void Designer::select(const std::string &shown, double dataKey) {
    // Allowed during a job too, because the job works from printKey_ or captureKey_ and not from
    // selected_.
    selected_ = dataKey;
    rereadRow();
    trace_.line(shown + ": ok" + (row_ ? "" : " (no badge row yet)"));
}

void Designer::startPrint(const std::string &shown) {
    trace_.line(shown + ": ok");
    // Set before returning, so that a request for ExecutePending straight after this execute
    // already answers "true" and a second job is refused.
    busy_ = true;
    // takes() has made sure that a record is selected, so the optional holds a value.
    printKey_ = *selected_;
    emit viewChanged();
    QTimer::singleShot(0, this, &Designer::printRecord);
}

// Why the command cannot be taken now; nullopt when it can.
std::optional<std::string> Designer::takes(const Command &command) const {
    const bool job = command.kind == Command::Kind::Capture || command.kind == Command::Kind::Print;
    // Open is held back with the jobs because a running job still uses layout_. Select and
    // DdeModeOn pass.
    if (busy_ && (job || command.kind == Command::Kind::Open))
        return "busy with a capture or print";
    if (!job)
        return std::nullopt;
    // From here on the order decides which reason is traced when several apply: mode, then layout,
    // selection and row.
    if (mode_ == Mode::Demo || mode_ == Mode::Browse)
        return std::string("not in ") + modeName(mode_) + " Mode";
    if (!layout_)
        return "no layout is open";
    if (!selected_)
        return "no record is selected";
    if (!row_)
        return "no badge row " + keyText();
    return std::nullopt;
}

std::optional<std::string> Designer::request(std::string_view item) {
    const std::string shown = "request " + Trace::quoted(item);
    const QString name = QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
    if (name.compare(QLatin1String("ExecutePending"), Qt::CaseInsensitive) != 0) {
        trace_.line(shown + ": refused, no such item");
        return std::nullopt;
    }
    const std::string answer = busy_ ? "true" : "false";
    trace_.line(shown + ": \"" + answer + "\"");
    return answer;
}

void Designer::setDdeMode(const std::string &shown) {
    const Mode before = mode_;
    if (mode_ == Mode::Browse) {
        mode_ = settings_.afterDdeMode;
        emit titleChanged(QString::fromStdString(title()));
    }
    // When the settings name Browse as the mode to change to, before and after are equal and the
    // trace says "stays in".
    const std::string change = before == mode_ ? std::string("stays in ") + modeName(mode_)
                                               : std::string(modeName(before)) + " becomes " + modeName(mode_);
    trace_.line(shown + ": ok (" + change + " Mode)");
}

void Designer::rereadRow() {
    // Cleared first, so a failed read leaves no row of the previous key behind. The reason is
    // dropped here; execute reports a missing row when a job needs it.
    row_.reset();
    if (selected_ && layout_)
        row_ = readBadgeRow(*selected_, nullptr);
    emit viewChanged();
}

// A missing picture does not fail the badge: the texts come back with a null picture, and note,
// when given, says why. A row with an empty PhotoFile leaves note untouched, since no picture was
// expected.
BadgeContent Designer::contentOf(const BadgeRow &row, std::string *note) const {
    BadgeContent content = row.content;
    if (row.photoFile.empty())
        return content;
    const std::string folder = pictureFolder();
    std::string why;
    // Only a bare file name is joined to the folder. Joining an absolute path with the / operator
    // would drop the folder altogether.
    if (!orvessa::IsBarePictureName(row.photoFile) || folder.empty())
        why = "PhotoFile \"" + row.photoFile + "\" names no file in the picture folder";
    else if (std::optional<QImage> picture =
                 loadPicture((std::filesystem::path(folder) / row.photoFile).string(), &why))
        content.picture = *picture;
    if (note && content.picture.isNull())
        *note = why;
    return content;
}

QImage Designer::preview() const {
    if (!layout_ || !row_)
        return {};
    // templateOfRow gives -1 for a value that names no template, and templateFor answers that with
    // template 0.
    const BadgeTemplate &badge = layout_->templateFor(templateOfRow(row_->templateNumber));
    return renderBadge(badge, contentOf(*row_, nullptr));
}

void Designer::startCapture(const std::string &shown, CaptureKind kind) {
    trace_.line(shown + ": ok");
    busy_ = true;
    rereadRow();
    captureKey_ = *selected_;
    // rereadRow has just replaced row_, so the row seen by takes() may be gone; the photo size
    // then comes from template 0.
    const int templateNumber = row_ ? templateOfRow(row_->templateNumber) : 0;
    // The size is fixed for the whole capture and serves the window as well as the fitted picture.
    capturePhoto_ = layout_->templateFor(templateNumber).photo.size();
    capturePicture_ = QImage();
    capture_ =
        new CaptureWindow(QString::fromLatin1(captureWindowTitle(kind)), capturePhoto_, settings_.captureSeconds);
    // Connected before the window is shown, so that no close can be missed.
    connect(capture_, &CaptureWindow::closed, this, &Designer::finishCapture);
    capture_->show();
    QTimer::singleShot(0, this, &Designer::loadCapturePicture);
}

void Designer::loadCapturePicture() {
    // The window can be closed before this timer call arrives; finishCapture has then cleared
    // capture_ and the job is over.
    if (!capture_)
        return;
    std::string why;
    const std::optional<QImage> source =
        settings_.captureSource.empty() ? testPortrait(capturePhoto_) : loadPicture(settings_.captureSource, &why);
    if (!source) {
        why = "the capture source " + why;
        trace_.line("capture " + numberText(captureKey_) + ": failed, " + why);
        // capturePicture_ is still null here, so when the window closes finishCapture adds "no
        // picture taken" and stores nothing.
        capture_->showFailure(QString::fromStdString(why));
        return;
    }
    capturePicture_ = fitPicture(*source, capturePhoto_);
    capture_->showPicture(capturePicture_);
}

// Runs on closed(), whatever closed the window. The first branch that applies decides the outcome:
// abandoned, no picture, no folder, not stored, row not written, done. The file is stored before
// the row is changed, so the row is not pointed at a picture that failed to save. If the row then
// cannot be written, the new file is removed again, and an error in removing it is ignored.
void Designer::finishCapture() {
    const std::string shown = "capture " + numberText(captureKey_);
    std::string why;
    if (abandoning_) {
        trace_.line(shown + ": abandoned, the designer is closing");
    } else if (capturePicture_.isNull()) {
        trace_.line(shown + ": no picture taken");
    } else if (const std::string folder = pictureFolder(); folder.empty()) {
        trace_.line(shown + ": failed, there is no picture folder ([Badge] BadgePath is empty)");
    } else if (const auto name = storePicture(capturePicture_, folder, &why); !name) {
        trace_.line(shown + ": failed, " + why);
    } else if (writeBadgePhoto(captureKey_, *name, &why) != PhotoWrite::Written) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(folder) / *name, ignored);
        trace_.line(shown + ": failed, " + why + "; the picture is not kept");
    } else {
        trace_.line(shown + ": PhotoFile " + *name + ", " + std::to_string(capturePicture_.width()) + " x " +
                    std::to_string(capturePicture_.height()));
    }
    // This runs inside the window's own signal, so the window may not be deleted directly.
    // unregister() takes it out of the registry now, while deleteLater() waits for the event loop.
    if (capture_) {
        capture_->unregister();
        capture_->hide();
        capture_->deleteLater();
        capture_ = nullptr;
    }
    capturePicture_ = QImage();
    endJob();
}

void Designer::printRecord() {
    const std::string key = numberText(printKey_);
    const std::string shown = "print " + key;
    std::string why;
    // Read again by printKey_, because selected_ and row_ may belong to another record by now.
    const std::optional<BadgeRow> row = readBadgeRow(printKey_, &why);
    if (!row) {
        trace_.line(shown + ": failed, " + why);
        endJob();
        return;
    }
    // A reference into layout_. It holds through the print because Open is refused while busy_ is
    // set.
    const BadgeTemplate &badge = layout_->templateFor(templateOfRow(row->templateNumber));
    std::string pictureNote;
    const BadgeContent content = contentOf(*row, &pictureNote);
    orvessa::ui::PrintJob job;
    job.title = "Badge " + key;
    job.pageMm = {kCardWidthMm, kCardHeightMm};
    // The lambda refers to badge and content in place, so the job may not be used after this
    // method returns.
    job.paintPage = [&](QPainter &painter, const QRectF &sheet, int) { drawBadge(painter, sheet, badge, content); };
    const orvessa::ui::PrintTarget target = settings_.printTarget();
    if (!orvessa::ui::printPages(target, job, &why))
        trace_.line(shown + ": failed, " + why);
    else
        trace_.line(shown + ": template " + std::to_string(badge.number) + " to " + target.describe() +
                    (pictureNote.empty() ? "" : "; without its picture: " + pictureNote));
    endJob();
}

void Designer::endJob() {
    // Cleared before the signals, so that handlers of viewChanged and jobFinished see the designer
    // idle.
    busy_ = false;
    rereadRow();
    emit jobFinished();
}

void Designer::abandonCapture() {
    if (!capture_)
        return;
    // close() reaches finishCapture through closeEvent and closed() before it returns, so the flag
    // is set exactly while that call looks at it.
    abandoning_ = true;
    capture_->close();
    abandoning_ = false;
}

} // namespace badgedesigner
