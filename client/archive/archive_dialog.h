#pragma once
// TArchiveDialog: the "Archiving" dialog (114). One run archives the configuration database, the
// daily history (deleting the archived days unless they are kept), the badge designer's files and
// the cardholder pictures into the chosen folder with TArchive. A run holds the lock "Archiving"
// (the writers of the daily tables pause meanwhile) and tells every program's windows before and
// after. Manual mode waits for the operator; automatic mode starts the run after a countdown.
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvessa::client {

class TArchive;

inline constexpr int ArchiveDialogId = 114;
inline constexpr int ArchiveStatusGroupId = 101, ArchivePathId = 201, ArchiveKeepHistoryId = 203,
                     ArchiveBrowseId = 216, ArchiveButtonId = 217, ArchiveStageId = 250, ArchiveFileId = 251,
                     ArchivePercentId = 252;
inline constexpr int ArchiveTimerId = 2000, ArchiveTimerMs = 1000, ArchiveCountdownSeconds = 30;
// Strings of the program's table.
inline constexpr int StrArchiveConfirm = 600, StrArchiveFilter = 601, StrArchivePathMissing = 602;
// Told to every window before (0) and after (1) a run, after the report manager's close
// (MsgReportClose).
inline constexpr std::uint32_t MsgArchiving = ui::MsgUser + 104;
// Posted by the countdown to the dialog itself.
inline constexpr std::uint32_t MsgArchiveNow = ui::MsgUser + 292;

class TArchiveDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Mode { Manual = 0, Automatic = 1 };

    // privilegeMask: the logged-on operator's mask (bit 0x2 allows the settings and the button).
    TArchiveDialog(QWidget *parent, Mode mode, std::int32_t privilegeMask);
    ~TArchiveDialog() override;

    // One run (the Archive button, the end of the countdown).
    void Archive();
    void CmBrowse();
    // Saves the settings and closes with OK (the Done button).
    void CmOk();
    // One tick of timer id.
    void EvTimer(int id);

    Mode GetMode() const { return mode_; }
    int Countdown() const { return countdown_; }
    bool Running() const { return running_; }

    // Called at the named steps of a run ("locked", "told", "day archived" after each day archived
    // and, unless kept, deleted, "archived"); tests look there.
    static std::function<void(const char *step)> StepHook;

protected:
    void setupWindow() override;
    void cmOk() override { CmOk(); }
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void EnableControls();
    // The destination folder, or "" after telling the operator why there is none.
    std::string CheckedPath();
    void Run(const std::string &destination);
    void ArchiveHistory(TArchive &archiver, const std::string &destination, bool keep);
    void ArchiveBadge(TArchive &archiver, const std::string &destination, bool keep);
    void ShowArchiveError(const TArchive &archiver);
    static void Step(const char *step) {
        if (StepHook)
            StepHook(step);
    }

    Mode mode_;
    std::int32_t privilegeMask_;
    int countdown_ = ArchiveCountdownSeconds;
    bool running_ = false;
    bool done_ = false; // a run completed
    bool closed_ = false;
    ui::TimerTable timers_{this};
    QLineEdit *path_ = nullptr;
    QCheckBox *keepHistory_ = nullptr;
    QPushButton *archive_ = nullptr;
    QPushButton *browse_ = nullptr;
};

} // namespace orvessa::client
