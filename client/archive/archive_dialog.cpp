/*
 * Drives one archiving run from a dialog, with TArchive doing the file work. The button and the
 * countdown both end in Archive(), which takes the lock, settles the destination, works inside a
 * RunScope and then queues CmOk to save the settings and close. Run passes a single TArchive
 * through the database, history and badge parts. The flags running_, done_ and closed_ make
 * repeated requests harmless: the first two turn away another run, the third a second close. The
 * work is done in the calling thread, so the dialog handles no ordinary input until it returns.
 */
#include "client/archive/archive_dialog.h"

#include "client/shell/client_ids.h"
#include "client/shell/privileges.h"
#include "client/archive/tarchive.h"
#include "common/archiving_pause.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "custlib/folder_browse.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/window_messages.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace orvessa::client {

std::function<void(const char *)> TArchiveDialog::StepHook;

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr const char *CommanderSection = "Commander";
constexpr std::size_t ArchiveDirSize = 128, FolderSize = 256, BadgeSize = 128;
// One less than ArchiveDirSize, so a path saved at full length still fits the size used to read it
// back.
constexpr int PathLimit = 127;
constexpr const char *BoxCaption = "Archive";

// Called by each constructor, but the resource is registered only once per process.
void registerResource() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerDialogResource(
            {ArchiveDialogId,
             "Archiving",
             {
                 {IdNone, ControlKind::Label, "Archive &Path:"},
                 {ArchivePathId, ControlKind::Edit, "", ui::StyleNone, PathLimit, 300},
                 {ArchiveBrowseId, ControlKind::PushButton, "&Browse...", ui::StyleBeside},
                 {ArchiveKeepHistoryId, ControlKind::CheckBox, "&Keep History Files"},
                 {ArchiveStatusGroupId, ControlKind::GroupBox, "Status"},
                 {ArchiveStageId, ControlKind::Text, ""},
                 {ArchiveFileId, ControlKind::Text, ""},
                 {IdNone, ControlKind::Text, "Percent complete:"},
                 {ArchivePercentId, ControlKind::Text, "", ui::StyleBeside},
                 {IdNone, ControlKind::EndGroup},
                 {ArchiveButtonId, ControlKind::PushButton, "&Archive"},
                 {ui::IdOk, ControlKind::DefaultButton, "&Done"},
                 {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
             }});
    });
}

// "Name|pattern|" with its last character as the separator, as the file dialog's filter list.
std::string qtFilter(const std::string &text) {
    if (text.empty())
        return {};
    // The text names its own separator by ending with it: "Zip|*.zip|" splits at '|' into "Zip"
    // and "*.zip" and becomes "Zip (*.zip)".
    const char separator = text.back();
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    std::string filter;
    // Parts are taken in pairs, name then pattern; a last name without a pattern is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filter += (filter.empty() ? "" : ";;") + parts[i] + " (" + parts[i + 1] + ")";
    return filter;
}

// The path is converted to its host form before the test. The error_code overload turns a failed
// lookup into false instead of an exception, and X_OK asks for the right to enter the folder.
bool isUsableFolder(const std::string &path) {
    const std::string host = paths::hostPath(path);
    std::error_code ec;
    return std::filesystem::is_directory(host, ec) && ::access(host.c_str(), X_OK) == 0;
}

void tellEveryWindow(std::uint32_t number, std::uint64_t wParam) {
    // Sent one window after another; a window that does not answer in time is passed by.
    ipc::broadcastWindowMessage({number, wParam, 0}, true);
}

// What ends every run, however it ends: the lock released, the end told, the cursor back. The
// operator's input waits meanwhile (nothing reads it while the run works), so no capture is
// needed; a press that waited finds the run done.
class RunScope {
public:
    RunScope(ipc::InstanceLock &lock, bool &running) : lock_(lock), running_(running) {
        running_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The lock is released before the end is told, so a program that reacts to the message by
    // looking at the lock does not find this run still holding it.
    ~RunScope() {
        running_ = false;
        lock_.release();
        tellEveryWindow(MsgArchiving, 1);
        QApplication::restoreOverrideCursor();
    }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    // References, not copies: the lock and the flag must outlive the scope. Archive() declares its
    // lock outside the block that holds the RunScope for this reason.
    ipc::InstanceLock &lock_;
    bool &running_;
};

} // namespace

// The comma expression registers the resource before the base constructor receives its id; a call
// in the body would come too late.
TArchiveDialog::TArchiveDialog(QWidget *parent, Mode mode, std::int32_t privilegeMask)
    : ui::Dialog(parent, (registerResource(), ArchiveDialogId)), mode_(mode), privilegeMask_(privilegeMask) {
    path_ = control<QLineEdit>(ArchivePathId);
    keepHistory_ = control<QCheckBox>(ArchiveKeepHistoryId);
    archive_ = control<QPushButton>(ArchiveButtonId);
    browse_ = control<QPushButton>(ArchiveBrowseId);
    respond(ArchiveBrowseId, ui::Notify::Clicked, [this] { CmBrowse(); });
    respond(ArchiveButtonId, ui::Notify::Clicked, [this] { Archive(); });
}

TArchiveDialog::~TArchiveDialog() { timers_.kill(ArchiveTimerId); }

void TArchiveDialog::setupWindow() {
    ui::Dialog::setupWindow();
    path_->setText(QString::fromStdString(ini::profileString(CommanderSection, "ArchiveDir", "C:\\", ArchiveDirSize)));
    // A missing key counts as 1, so history files are deleted only after someone has turned the
    // box off.
    keepHistory_->setChecked(ini::profileInt("Archive", "KeepHistory", 1) != 0);
    ShowProgressText(this, ArchiveStageId, "");
    ShowProgressText(this, ArchiveFileId, "");
    EnableControls();
    if (mode_ == Automatic) {
        // Only automatic mode starts the timer; in manual mode countdown_ keeps its initial value
        // and is not used.
        timers_.set(ArchiveTimerId, ArchiveTimerMs);
        countdown_ = ArchiveCountdownSeconds;
    }
}

// Controls are only ever disabled here, and Done and Cancel stay usable. The mask governs the
// controls alone: Archive() does not test it, so the countdown starts a run without the bit too.
void TArchiveDialog::EnableControls() {
    if (static_cast<std::uint32_t>(privilegeMask_) & PrivArchiveSettings)
        return;
    for (QWidget *w : {static_cast<QWidget *>(path_), static_cast<QWidget *>(keepHistory_),
                       static_cast<QWidget *>(archive_), static_cast<QWidget *>(browse_)})
        w->setEnabled(false);
}

void TArchiveDialog::timerEvent(QTimerEvent *event) {
    // Qt assigns its own timer ids; the table maps them back to the dialog's. Other timers go on
    // to the base class.
    const int id = timers_.idFor(event->timerId());
    if (id == ArchiveTimerId)
        EvTimer(id);
    else
        ui::Dialog::timerEvent(event);
}

void TArchiveDialog::EvTimer(int id) {
    if (id != ArchiveTimerId)
        return;
    // Counted down before it is shown, so the first tick displays 29 and the thirtieth displays 0
    // and starts the run.
    --countdown_;
    archive_->setText(QString("Archive in %1 sec.").arg(countdown_));
    if (countdown_ <= 0) {
        // Stopped before posting, so that no later tick posts a second start. The message is
        // posted rather than Archive() called, which lets the timer handler return before the long
        // run begins; event() picks it up.
        timers_.kill(ArchiveTimerId);
        ui::postMessage(this, MsgArchiveNow);
    }
}

bool TArchiveDialog::event(QEvent *event) {
    if (event->type() == ui::MessageEvent::eventType()) {
        auto *message = static_cast<ui::MessageEvent *>(event);
        if (message->number() == MsgArchiveNow) {
            Archive();
            return true;
        }
    }
    return ui::Dialog::event(event);
}

void TArchiveDialog::CmBrowse() {
    const std::string filter = qtFilter(res::loadString(StrArchiveFilter));
    const auto folder = BrowseForFolder(this, filter, paths::hostPath(path_->text().toStdString()));
    // Without a chosen folder the typed path stays as it was.
    if (folder)
        path_->setText(QString::fromStdString(*folder));
}

void TArchiveDialog::CmOk() {
    if (closed_)
        return; // closed already (a run's close after the operator's)
    closed_ = true;
    // Settings are saved on every close through here, including the one Archive() makes when it
    // cannot get the lock.
    ini::writeProfileString(CommanderSection, "ArchiveDir", path_->text().toStdString().substr(0, PathLimit));
    ini::writeProfileString("Archive", "KeepHistory", keepHistory_->isChecked() ? "1" : "0");
    closeWindow(ui::IdOk);
}

// Returns the path as typed, not its host form. On an empty result the operator has already seen a
// message, so the caller just stops.
std::string TArchiveDialog::CheckedPath() {
    const std::string path = path_->text().toStdString().substr(0, FolderSize - 1);
    if (path.empty()) {
        ui::messageBox(this, res::loadString(StrArchivePathMissing), BoxCaption, ui::BoxOk | ui::BoxIconInformation);
        return {};
    }
    if (!isUsableFolder(path)) {
        ui::messageBox(this, "The path:  " + path + " does not exist.  " + res::loadString(StrArchivePathMissing),
                       BoxCaption, ui::BoxOk | ui::BoxIconInformation);
        return {};
    }
    return path;
}

void TArchiveDialog::Archive() {
    if (running_ || done_)
        return; // a request during or after a run: that run closes the dialog
    ipc::InstanceLock lock;
    if (lock.acquire(ProgramTable[PT_SemArchiving]) != ipc::InstanceLock::Result::Acquired) {
        if (lock.lastError().code)
            std::fprintf(stderr, "archive: the lock \"Archiving\": %s\n", lock.lastError().text.c_str());
        CmOk(); // a run elsewhere (or none possible): nothing archived here
        return;
    }
    Step("locked");
    if (mode_ == Automatic) {
        // The button can be pressed during the countdown; a timer left running would overwrite the
        // caption and post another start. If the path then proves unusable, the dialog stays open
        // with no countdown.
        timers_.kill(ArchiveTimerId);
        archive_->setText("&Archive");
    } else if (ui::messageBox(this, res::loadString(StrArchiveConfirm), BoxCaption,
                              ui::BoxYesNo | ui::BoxIconStop) != ui::AnswerYes) {
        // The question is asked with the lock already held, so no other run can begin while the
        // operator decides.
        return;
    }
    const std::string destination = CheckedPath();
    if (destination.empty())
        return;
    {
        RunScope scope(lock, running_);
        // Not enabled again afterwards, because a finished run closes the dialog.
        if (QWidget *cancel = control(ui::IdCancel))
            cancel->setEnabled(false);
        // Comes after the lock is taken, since the writers pause for it; the wait is for work
        // already under way and is limited by DailyWriterWaitMs.
        WaitForDailyWriters(DailyWriterWaitMs);
        tellEveryWindow(MsgReportClose, 0);
        tellEveryWindow(MsgArchiving, 0);
        Step("told");
        Run(destination);
        ShowProgressText(this, ArchiveStageId, "Archiving Complete!");
        ShowProgressText(this, ArchiveFileId, "");
        ShowProgressText(this, ArchivePercentId, "");
        Step("archived");
    }
    // From here done_ turns requests away, as running_ was cleared when the scope ended.
    done_ = true;
    // Queued, so the dialog closes only after Archive() has returned to the event loop. If a
    // waiting press of Done closes it first, closed_ makes this call do nothing.
    QMetaObject::invokeMethod(
        this, [this] { CmOk(); }, Qt::QueuedConnection);
}

void TArchiveDialog::Run(const std::string &destination) {
    TArchive archiver(this);
    // Read once, so the history and badge parts follow the same choice throughout the run.
    const bool keep = keepHistory_->isChecked();
    if (!UsingSql) { // SQL Server mode has no table files to archive
        const std::string database = ini::profileString(CommanderSection, "DataBaseDir", "C:\\", FolderSize);
        // A failure is shown and the run goes on: the history and the badge files do not depend on
        // this archive.
        if (!archiver.CreateDatabaseArchive(database, destination))
            ShowArchiveError(archiver);
        ArchiveHistory(archiver, destination, keep);
    }
    if (ini::profileFlag("Badge", "Enabled", "N"))
        ArchiveBadge(archiver, destination, keep);
}

void TArchiveDialog::ArchiveHistory(TArchive &archiver, const std::string &destination, bool keep) {
    const std::string history = ini::profileString(CommanderSection, "HistoryDir", "C:\\", FolderSize);
    archiver.ListHistoryFiles(history);
    if (archiver.First()) {
        // The comment records whether the files are to be deleted ("Y") or kept ("N"), and is set
        // once before the first day.
        archiver.SetComment(keep ? "N" : "Y", true);
        do {
            if (!archiver.ArchiveHistoryDay(history, destination)) {
                ShowArchiveError(archiver); // the day keeps its files
                // In a do-while loop, continue goes to the condition, so Next() still moves to the
                // following day; only the deletion and the step below are skipped.
                continue;
            }
            // Reached only when ArchiveHistoryDay succeeded, so a day's files are not deleted
            // without their archive.
            if (!keep)
                archiver.DeleteHistoryDay();
            Step("day archived");
        } while (archiver.Next());
    }
    // Outside the test above, so it also runs when no history file was listed, and always after
    // the deletions.
    if (!keep)
        archiver.CreateNewHistoryFiles();
}

void TArchiveDialog::ArchiveBadge(TArchive &archiver, const std::string &destination, bool keep) {
    // The layout file's folder (with its separator) and, beside it, the pictures' folder named
    // after the layout: "C:\badge\velcor.idc" has its pictures in "C:\badge\velcor.~~~".
    const std::string layout = ini::profileString("Badge", "BadgePath", "C:\\", BadgeSize);
    // For "C:\badge\velcor.idc" the cut is at 8, giving the folder "C:\badge\" and the name
    // "velcor.idc". "C:velcor.idc" gives "C:", and a bare name gives an empty folder.
    const std::size_t cut = layout.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? std::string() : layout.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? layout : layout.substr(cut + 1);
    // Only the last extension goes: "a.b.idc" becomes "a.b", and a name without a dot stays whole.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    if (!archiver.CreateBadgeArchive(folder, destination))
        ShowArchiveError(archiver);
    const std::string pictures = folder + name + ".~~~";
    archiver.ListPictures(pictures);
    if (archiver.First()) {
        // Here keep changes only the comment; unlike the history days, no picture is deleted after
        // archiving.
        archiver.SetComment(keep ? "N" : "Y", true);
        do {
            if (!archiver.ArchivePicture(pictures, destination))
                ShowArchiveError(archiver);
        } while (archiver.Next());
    }
}

void TArchiveDialog::ShowArchiveError(const TArchive &archiver) {
    std::string text = archiver.ErrorText();
    // Carriage returns are removed from the copy; the line feeds remain as the box's line breaks.
    std::erase(text, '\r');
    ui::messageBox(this, text, "Archive Error", ui::BoxOk | ui::BoxIconExclamation);
}

} // namespace orvessa::client
