// The archiving dialog and its run: the countdown of the automatic mode, the operator's right,
// the lock "Archiving" and what a second request finds, the path checks, the run's archives with
// the history kept or deleted, the badge switch, SQL Server mode, the windows told before and
// after (one of them hung), and the settings saved.
#include "client/archive/archive_dialog.h"
#include "common/names.h"
#include "common/strlist.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/test_hooks.h"
#include "tests/client/archive/archiver_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>

using namespace orvessa;
using namespace orvessa::test;
using client::TArchiveDialog;

namespace {

// Runs the archiving dialog modeless over the fixture's site and checks the archives, history
// files, settings and message boxes it leaves. Manual runs start with the Archive button and a
// queued Yes, automatic ones when the countdown ends; both depend on the lock
// ProgramTable[PT_SemArchiving], which the tests also take or probe from outside. A run finishes
// through the event loop, so tests wait for the dialog to close before looking at files. StepHook
// and UsingSql outlive a dialog and are reset after each test.
constexpr std::int32_t AllRights = 0x1FFFF;
constexpr const char *Confirmation =
    "This operation will archive the current database and the on-line event history. Proceed?";

// Gives the name an archive made now should have: prefix, month, day and two-digit year. Month
// counts from 0, hence the + 1; on 2 January 1998 the prefix db gives db010298.zip.
std::string today(const char *prefix) {
    const timedate now;
    char name[32];
    std::snprintf(name, sizeof name, "%s%.2d%.2d%.2d.zip", prefix, now.Month() + 1, now.Day(), now.Year() % 100);
    return name;
}

class ArchiveDialogTest : public ArchiverSite {
protected:
    void SetUp() override {
        ArchiverSite::SetUp();
        // The dialog opens with this folder in its path field, so most tests need not enter one.
        ini::writeProfileString("Commander", "ArchiveDir", archives.string());
        // Badge archiving is off unless a test turns it on.
        ini::writeProfileString("Badge", "Enabled", "N");
    }
    void TearDown() override {
        // The hook is static: left set, it would also run in the next test's dialog.
        TArchiveDialog::StepHook = {};
        UsingSql = false;
        ArchiverSite::TearDown();
    }

    // The dialog shown, as the station opens it (modeless here, so the test drives it).
    std::unique_ptr<TArchiveDialog> open(TArchiveDialog::Mode mode, std::int32_t mask = AllRights) {
        auto dialog = std::make_unique<TArchiveDialog>(nullptr, mode, mask);
        dialog->create();
        QApplication::processEvents();
        return dialog;
    }
    static QPushButton *button(TArchiveDialog &d, int id) { return d.control<QPushButton>(id); }
    static void press(TArchiveDialog &d, int id) { QTest::mouseClick(button(d, id), Qt::LeftButton); }
    // Archive pressed and the confirmation answered Yes; true once the dialog closed.
    bool archiveNow(TArchiveDialog &d, ui::BoxRecorder &boxes) {
        // Queued before the click, because the question is asked while the click is being handled.
        boxes.answers.push_back(ui::AnswerYes);
        press(d, client::ArchiveButtonId);
        // Waiting here keeps the event loop running. A run that takes over 20 seconds gives false.
        return QTest::qWaitFor([&] { return !d.isRunning(); }, 20000);
    }
    // Read through the Qt property "text", which labels, line edits and buttons share, so the
    // caller needs no widget type.
    static std::string text(TArchiveDialog &d, int id) { return d.control(id)->property("text").toString().toStdString(); }
    void addAlert(const std::string &handle, timedate::Seconds at, const char *flags, const std::string &comment = "") {
        pxEvAlert alerts;
        pxAlertRecord row;
        row.SetText("EHandle", handle);
        row.SetText("EName", "Door Forced");
        row.SetText("State", "4");
        row.SetText("TimeStampTrig", std::to_string(at));
        row.SetText("Flags", flags);
        row.SetText("CommentText", comment);
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(alerts.Insert(row));
    }
};

} // namespace

TEST_F(ArchiveDialogTest, TheCountdownStartsTheRunWithoutAnyInputEvenWithoutTheRight) {
    ui::BoxRecorder boxes;
    // An empty optional removes the key, so the check box has to fall back on its default.
    ini::writeProfileString("Archive", "KeepHistory", std::nullopt);
    addHistory(secondsOf(1997, 12, 20, 9), "0000001", "alarm");
    auto d = open(TArchiveDialog::Automatic, 0x1);
    for (int id : {client::ArchivePathId, client::ArchiveKeepHistoryId, client::ArchiveButtonId, client::ArchiveBrowseId})
        EXPECT_FALSE(d->control(id)->isEnabled()) << id << " without bit 0x2";
    EXPECT_TRUE(d->control<QCheckBox>(client::ArchiveKeepHistoryId)->isChecked()) << "KeepHistory missing: kept";
    EXPECT_EQ(d->control<QLineEdit>(client::ArchivePathId)->text().toStdString(), archives.string());

    // One tick is left to the real timer, which proves that it runs by itself; the rest are called
    // directly to save the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Countdown() == 29; }, 3000));
    EXPECT_EQ(button(*d, client::ArchiveButtonId)->text().toStdString(), "Archive in 29 sec.");
    // The other 29 seconds, tick by tick.
    while (d->Countdown() > 1)
        d->EvTimer(client::ArchiveTimerId);
    EXPECT_EQ(button(*d, client::ArchiveButtonId)->text().toStdString(), "Archive in 1 sec.");
    // At 1 the run has not begun; the next tick starts it.
    EXPECT_FALSE(fs::exists(archives / today("db")));
    d->EvTimer(client::ArchiveTimerId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isRunning(); }, 20000));
    EXPECT_EQ(d->closeCode(), ui::IdOk);
    // The streamed text is evaluated only if the check fails, and then the list has a front
    // element.
    EXPECT_TRUE(boxes.boxes.empty()) << "nothing asked: " << boxes.boxes.front().text;
    EXPECT_EQ(button(*d, client::ArchiveButtonId)->text().toStdString(), "&Archive");
    EXPECT_EQ(text(*d, client::ArchiveStageId), "Archiving Complete!");
    EXPECT_TRUE(fs::exists(archives / today("db")));
    EXPECT_TRUE(fs::exists(archives / "hi122097.zip"));
    EXPECT_TRUE(fs::exists(history / "hi122097.db")) << "kept";
    EXPECT_EQ(ini::profileString("Archive", "KeepHistory", ""), "1") << "the settings saved on closing";
    EXPECT_FALSE(ipc::isInstanceLockHeld(ProgramTable[PT_SemArchiving]));
}

TEST_F(ArchiveDialogTest, WithoutKeepingArchivedDaysGoAFailedDayStaysAndTheDaysAroundTodayComeFromTheAlerts) {
    // Places today on 2 January 1998, the day of kDay2, so the days around it are hi010198 to
    // hi010398.
    clockOnTheStoredDay();
    ui::BoxRecorder boxes;
    addHistory(secondsOf(1997, 12, 20, 9), "0000001", "alarm", "seen");
    addHistory(secondsOf(1997, 12, 21, 9), "0000002", "alarm");
    writeFile(archives / "hi122197.zip", "not an archive"); // this day's update fails
    // Two alerts on the same day, of which the first has the flag that takes it into the history
    // and a comment to carry along.
    addAlert("0000010", kDay2 + 3600, "80000", "call made");
    addAlert("0000011", kDay2 + 7200, "0");
    auto d = open(TArchiveDialog::Manual);
    // Unchecked after opening, since the box starts from the stored setting.
    d->control<QCheckBox>(client::ArchiveKeepHistoryId)->setChecked(false);
    ASSERT_TRUE(archiveNow(*d, boxes));

    // Guards the indexing below; the exact count follows once the confirmation has been checked.
    ASSERT_GE(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, Confirmation);
    EXPECT_EQ(boxes.boxes[0].caption, "Archive");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxYesNo | ui::BoxIconStop);
    ASSERT_EQ(boxes.boxes.size(), 2u) << "one box per failure";
    EXPECT_EQ(boxes.boxes[1].caption, "Archive Error");
    EXPECT_EQ(boxes.boxes[1].style, ui::BoxOk | ui::BoxIconExclamation);
    EXPECT_NE(boxes.boxes[1].text.find("hi122197.zip"), std::string::npos) << boxes.boxes[1].text;

    EXPECT_FALSE(fs::exists(history / "hi122097.db")) << "archived: deleted";
    EXPECT_FALSE(fs::exists(history / "co122097.db"));
    // A day's files may go only once its archive is written, otherwise the failed update would
    // lose the day.
    EXPECT_TRUE(fs::exists(history / "hi122197.db")) << "its archive failed: kept";
    std::string comment;
    memberNames(archives / "hi122097.zip", &comment);
    // The archive's comment records the choice: Y when the history was not kept, N when it was.
    EXPECT_EQ(comment, "Y");
    // The deleted day's row can still be read from its archive.
    EXPECT_EQ(historyRows(unpacked(archives / "hi122097.zip") / "hi122097.db").size(), 1u);
    for (const char *day : {"hi010198.db", "hi010298.db", "hi010398.db"})
        EXPECT_TRUE(fs::exists(history / day)) << day << " made afresh";
    // Keys are time/handle. The alert at kDay2 + 7200 has flags 0 and must be missing.
    EXPECT_EQ(historyRows(history / "hi010298.db"), (std::map<std::string, std::string>{
                                                        {std::to_string(kDay2 + 3600) + "/0000010", "alarm"}}))
        << "only the alert with the history bit";
    EXPECT_EQ(commentRows(history / "co010298.db").size(), 1u);
    EXPECT_TRUE(fs::exists(archives / today("db")));
    EXPECT_FALSE(fs::exists(archives / today("bg"))) << "the badge switch is off";
    EXPECT_EQ(ini::profileString("Archive", "KeepHistory", ""), "0");
}

TEST_F(ArchiveDialogTest, KeepingTheHistoryDeletesNothingAndASecondRunReplacesTheDayArchivesAndUpdatesTheDaily) {
    ui::BoxRecorder boxes;
    ini::writeProfileString("Badge", "Enabled", "Y");
    writeFile(badge / "layout.lay", "layout one");
    addHistory(secondsOf(1997, 12, 20, 9), "0000001", "alarm");
    auto first = open(TArchiveDialog::Manual);
    ASSERT_TRUE(archiveNow(*first, boxes));
    std::string comment;
    memberNames(archives / "hi122097.zip", &comment);
    EXPECT_EQ(comment, "N");
    EXPECT_TRUE(fs::exists(history / "hi122097.db"));
    EXPECT_FALSE(fs::exists(history / "hi010298.db")) << "no day made afresh";
    // The database archive has the same name on the second run, so its content is kept now for
    // comparison.
    const std::string operatorsBefore = readFile(unpacked(archives / today("db")) / "operator.db");
    {
        // A new operator makes the table differ, so an archive left over from the first run would
        // be noticed.
        pxOperatorRecord row;
        row.SetText("UserId", "LATER");
        ASSERT_TRUE(pxOperator().Insert(row));
    }

    writeFile(badge / "layout.lay", "layout two, longer than the first");
    // Same day, another hour: the row belongs in the existing hi122097 archive.
    addHistory(secondsOf(1997, 12, 20, 10), "0000002", "alarm");
    auto second = open(TArchiveDialog::Manual);
    ASSERT_TRUE(archiveNow(*second, boxes));
    EXPECT_EQ(boxes.boxes.size(), 2u) << "two confirmations, no error";
    EXPECT_EQ(readFile(unpacked(archives / today("bg")) / "layout.lay"), "layout two, longer than the first")
        << "the badge archive replaced";
    const std::string operatorsAfter = readFile(unpacked(archives / today("db")) / "operator.db");
    // An empty file would also differ from the first one, so it is ruled out before the
    // comparison.
    EXPECT_FALSE(operatorsAfter.empty());
    EXPECT_NE(operatorsAfter, operatorsBefore) << "the database archive replaced";
    EXPECT_EQ(historyRows(unpacked(archives / "hi122097.zip") / "hi122097.db").size(), 2u)
        << "the daily archive updated with the new row";
    expectZipToolsRead(archives / today("db"));
}

TEST_F(ArchiveDialogTest, ASecondRequestFindsTheLockAndClosesWithoutArchiving) {
    ui::BoxRecorder boxes;
    {
        // Stands in for a run elsewhere. The lock is let go at the end of this block, which the
        // second half of the test relies on.
        ipc::InstanceLock elsewhere;
        ASSERT_EQ(elsewhere.acquire(ProgramTable[PT_SemArchiving]), ipc::InstanceLock::Result::Acquired);
        // With the key removed, the folder found there afterwards can only come from this dialog's
        // save.
        ini::writeProfileString("Commander", "ArchiveDir", std::nullopt);
        auto d = open(TArchiveDialog::Manual);
        d->control<QLineEdit>(client::ArchivePathId)->setText(QString::fromStdString(archives.string()));
        press(*d, client::ArchiveButtonId);
        EXPECT_FALSE(d->isRunning()) << "closed";
        // The code is IdOk although nothing was archived, so a caller cannot tell this from a
        // finished run by the close code.
        EXPECT_EQ(d->closeCode(), ui::IdOk);
        EXPECT_TRUE(boxes.boxes.empty()) << "without a message";
        EXPECT_EQ(ini::profileString("Commander", "ArchiveDir", ""), archives.string()) << "the settings saved";
        EXPECT_TRUE(folderNames(archives).empty()) << "nothing archived";
    }
    // Pressed twice: one run, then the dialog closes.
    auto d = open(TArchiveDialog::Manual);
    // One answer for two presses; a second question would show as a second box.
    boxes.answers.push_back(ui::AnswerYes);
    press(*d, client::ArchiveButtonId);
    press(*d, client::ArchiveButtonId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->isRunning(); }, 20000));
    EXPECT_EQ(boxes.boxes.size(), 1u) << "asked once";
    EXPECT_TRUE(fs::exists(archives / today("db")));
}

TEST_F(ArchiveDialogTest, RefusedOrWithoutAUsableFolderTheDialogStaysOpenAndTheLockFree) {
    ui::BoxRecorder boxes;
    auto d = open(TArchiveDialog::Manual);
    auto *path = d->control<QLineEdit>(client::ArchivePathId);
    struct Case {
        const char *name;
        std::string path;
        std::vector<ui::BoxAnswer> answers;
        std::vector<std::string> texts;
    };
    const std::string missing = (site.root() / "nowhere").string();
    writeFile(site.root() / "afile", "x");
    const std::string notAFolder = (site.root() / "afile").string();
    // The confirmation comes before the path check, so even an empty path is asked about first.
    // All cases use the same dialog, so each one also shows that the refusal before it left the
    // dialog usable.
    const std::vector<Case> cases = {
        {"refused", archives.string(), {ui::AnswerNo}, {Confirmation}},
        {"refused again, asked again", archives.string(), {ui::AnswerNo}, {Confirmation}},
        {"empty", "", {ui::AnswerYes}, {Confirmation, "You must enter a valid archive path."}},
        {"missing", missing, {ui::AnswerYes},
         {Confirmation, "The path:  " + missing + " does not exist.  You must enter a valid archive path."}},
        {"a file", notAFolder, {ui::AnswerYes},
         {Confirmation, "The path:  " + notAFolder + " does not exist.  You must enter a valid archive path."}},
    };
    for (const Case &c : cases) {
        boxes.boxes.clear();
        // Answers are replaced for each case, so an unused one cannot reach the next question.
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        path->setText(QString::fromStdString(c.path));
        press(*d, client::ArchiveButtonId);
        std::vector<std::string> texts;
        for (const auto &b : boxes.boxes)
            texts.push_back(b.text);
        // Comparing whole lists checks the number and order of the boxes as well as their texts.
        EXPECT_EQ(texts, c.texts) << c.name;
        if (boxes.boxes.size() == 2) {
            EXPECT_EQ(boxes.boxes[1].caption, "Archive") << c.name;
            EXPECT_EQ(boxes.boxes[1].style, ui::BoxOk | ui::BoxIconInformation) << c.name;
        }
        EXPECT_TRUE(d->isRunning()) << c.name << ": still open";
        // A lock left held after a refusal would make the next press close the dialog as if
        // another run were going on.
        EXPECT_FALSE(ipc::isInstanceLockHeld(ProgramTable[PT_SemArchiving])) << c.name;
        EXPECT_TRUE(folderNames(archives).empty()) << c.name;
    }
    // Cancel closes without saving.
    path->setText("/elsewhere");
    press(*d, ui::IdCancel);
    EXPECT_FALSE(d->isRunning());
    EXPECT_EQ(ini::profileString("Commander", "ArchiveDir", ""), archives.string());
}

TEST_F(ArchiveDialogTest, TheBadgeSwitchAndSqlServerMode) {
    writeFile(badge / "layout.lay", "layout");
    writeFile(badge / "layout.~~~" / "JANE.PCX", "picture");
    addHistory(secondsOf(1997, 12, 20, 9), "0000001", "alarm");
    struct Case {
        const char *enabled; // nullptr: the key missing
        bool sql;
        bool badge;
    };
    // yes, 1 and Y turn the badge archive on; N and a missing key leave it off. SQL mode drops the
    // database and day archives but not the badge one.
    for (const Case &c : {Case{"yes", false, true}, Case{"1", false, true}, Case{"N", false, false},
                          Case{nullptr, false, false}, Case{"Y", true, true}}) {
        const std::string name = std::string(c.enabled ? c.enabled : "missing") + (c.sql ? " in SQL mode" : "");
        // Emptied for each case, so that archives of the case before cannot satisfy or break the
        // checks.
        fs::remove_all(archives);
        fs::create_directories(archives);
        ini::writeProfileString("Badge", "Enabled",
                                c.enabled ? std::optional<std::string>(c.enabled) : std::optional<std::string>());
        // Set before the dialog opens and cleared after the run; if the run fails, TearDown clears
        // it.
        UsingSql = c.sql;
        ui::BoxRecorder boxes;
        auto d = open(TArchiveDialog::Manual);
        ASSERT_TRUE(archiveNow(*d, boxes)) << name;
        UsingSql = false;
        EXPECT_EQ(boxes.boxes.size(), 1u) << name << ": " << boxes.boxes.back().text;
        EXPECT_EQ(fs::exists(archives / today("bg")), c.badge) << name;
        // The picture JANE.PCX from the layout's folder arrives in the archive folder as JANE.pct.
        EXPECT_EQ(fs::exists(archives / "JANE.pct"), c.badge) << name;
        EXPECT_EQ(fs::exists(archives / today("db")), !c.sql) << name;
        EXPECT_EQ(fs::exists(archives / "hi122097.zip"), !c.sql) << name;
    }
}

TEST_F(ArchiveDialogTest, BrowsePutsTheChosenFolderIntoThePath) {
    auto d = open(TArchiveDialog::Manual);
    auto *path = d->control<QLineEdit>(client::ArchivePathId);
    // Queued before the press, because the folder dialog is answered during the click. The last
    // value says whether it was accepted.
    ui::queueCommonDialogAnswer({ui::CommonDialog::ChooseFolder, "/srv/archive", std::nullopt, true});
    press(*d, client::ArchiveBrowseId);
    EXPECT_EQ(ui::lastCommonDialogTitle(), "Directory Browse");
    EXPECT_EQ(path->text().toStdString(), "/srv/archive");
    ui::queueCommonDialogAnswer({ui::CommonDialog::ChooseFolder, std::nullopt, std::nullopt, false});
    press(*d, client::ArchiveBrowseId);
    EXPECT_EQ(path->text().toStdString(), "/srv/archive") << "cancelled: unchanged";
}

// Every program's windows hear of the run before and after; one that does not answer only
// delays it. The progress texts paint while the run works.
TEST_F(ArchiveDialogTest, EveryWindowIsToldBeforeAndAfterAndAHungOneCannotStopTheRun) {
    ipc::WindowEndpoint own;
    ASSERT_TRUE(own.registerWindow("Listener", "Listener"));
    std::vector<std::string> heard;
    // Notes each message as its number above MsgUser, its wParam and whether the lock was held
    // when it arrived.
    own.setHandler([&](const ipc::WindowMessage &m) -> std::int64_t {
        heard.push_back(std::to_string(m.number - ui::MsgUser) + "/" + std::to_string(m.wParam) +
                        (ipc::isInstanceLockHeld(ProgramTable[PT_SemArchiving]) ? " locked" : " free"));
        return 0;
    });
    QProcess hung;
    hung.start(REPORT_PARTNER, {});
    ASSERT_TRUE(hung.waitForStarted());
    // Both windows must be registered before the partner is stopped: a stopped process keeps its
    // entry but can no longer answer, nor could it still register.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ipc::registeredWindows().size() == 2; }, 10000));
    ::kill(static_cast<pid_t>(hung.processId()), SIGSTOP);

    ui::BoxRecorder boxes;
    auto d = open(TArchiveDialog::Manual);
    int paints = 0;
    struct PaintCounter : QObject {
        int *count;
        TArchiveDialog *dialog;
        // Counts paints while a run is on and returns false, so the label still gets the event and
        // draws itself.
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint && dialog->Running())
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    counter.dialog = d.get();
    d->control(client::ArchiveStageId)->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(archiveNow(*d, boxes));
    // Three messages go out and each waits its full timeout for the stopped window; 500 ms are
    // allowed for timing.
    EXPECT_GE(clock.elapsed(), 3 * ipc::kSendMessageTimeoutMs - 500) << "each message waited for the hung one";
    // 107 and 104 with 0 come before the work, under the lock; 104 with 1 comes after the lock is
    // let go, so a listener may take it at once.
    EXPECT_EQ(heard, (std::vector<std::string>{"107/0 locked", "104/0 locked", "104/1 free"}));
    EXPECT_GT(paints, 0) << "the stage painted during the run";
    EXPECT_TRUE(fs::exists(archives / today("db")));
    ::kill(static_cast<pid_t>(hung.processId()), SIGKILL);
    // SIGKILL ends even a stopped process; waiting collects it before the test leaves.
    hung.waitForFinished();
}

TEST_F(ArchiveDialogTest, ARunThatThrowsLetsGoOfTheLockAndTellsTheEnd) {
    ipc::WindowEndpoint own;
    ASSERT_TRUE(own.registerWindow("Listener", "Listener"));
    std::vector<std::string> heard;
    own.setHandler([&](const ipc::WindowMessage &m) -> std::int64_t {
        heard.push_back(std::to_string(m.number - ui::MsgUser) + "/" + std::to_string(m.wParam));
        return 0;
    });
    ui::BoxRecorder boxes;
    // Automatic mode asks nothing, so no answer is queued.
    auto d = open(TArchiveDialog::Automatic);
    // Throws at the step "told", when the windows have already heard of the start and are owed an
    // end.
    TArchiveDialog::StepHook = [](const char *step) {
        if (std::string(step) == "told")
            throw std::runtime_error("disk gone");
    };
    // Called directly rather than by a click, because an exception must not pass through Qt's
    // event handling.
    EXPECT_THROW(d->Archive(), std::runtime_error);
    EXPECT_FALSE(ipc::isInstanceLockHeld(ProgramTable[PT_SemArchiving]));
    // The closing 104/1 is sent despite the exception; without it the other windows would go on
    // believing a run is under way.
    EXPECT_EQ(heard, (std::vector<std::string>{"107/0", "104/0", "104/1"}));
    EXPECT_FALSE(d->Running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor gone";
}

// A run in another program holds the lock: this dialog only saves and closes; once that program
// is killed mid-run the lock is free and the next run here archives.
TEST_F(ArchiveDialogTest, ARunInAnotherProgramKeepsThisOneOutUntilItIsKilled) {
    addHistory(secondsOf(1997, 12, 20, 9), "0000001", "alarm");
    // The other program archives the same history into a folder of its own, so anything found in
    // archives is this program's work.
    const fs::path elsewhere = site.root() / "elsewhere";
    fs::create_directories(elsewhere);
    QProcess other;
    other.start(ARCHIVER_PARTNER, {QString::fromStdString(history.string()), QString::fromStdString(elsewhere.string()),
                                   "packing", "1", "stop"});
    ASSERT_TRUE(other.waitForStarted());
    // A started process need not hold the lock yet; opening the dialog earlier could let this one
    // win.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ipc::isInstanceLockHeld(ProgramTable[PT_SemArchiving]); }, 10000));

    ui::BoxRecorder boxes;
    auto first = open(TArchiveDialog::Automatic);
    // Counted down by hand to the point where the run would start and meets the held lock.
    while (first->Countdown() > 0)
        first->EvTimer(client::ArchiveTimerId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isRunning(); }, 5000));
    EXPECT_TRUE(folderNames(archives).empty()) << "the other run goes on alone";

    ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
    // The system frees a dead process's lock; waiting for its end makes sure of that before the
    // next run tries to take it.
    other.waitForFinished();
    auto second = open(TArchiveDialog::Manual);
    ASSERT_TRUE(archiveNow(*second, boxes));
    EXPECT_TRUE(fs::exists(archives / "hi122097.zip"));
    // No error box: the other program's half-finished run does not disturb this one.
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the confirmation only";
}
