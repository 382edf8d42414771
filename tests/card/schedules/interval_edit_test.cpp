// The interval editor, opened from the schedule editor's "N&ew...": the name it builds from the
// times and days, the times it refuses (under "Time Interval"), and how it sits on the screen
// narrow and widened.
#include "tests/card/schedules/schedule_fixture.h"

#include <QScreen>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using IE = TimeIntervalEdit;

// In the order of a Case's times, start before stop: the ordinary hours, then holiday 1, then
// holiday 2. The loop that fills the form pairs the two arrays by index.
constexpr int kTimeIds[6] = {IE::StartId, IE::StopId, IE::H1StartId, IE::H1StopId, IE::H2StartId, IE::H2StopId};

// Reaches the interval editor the way an operator does, through a new schedule's editor, so two
// modal dialogs are open at once while a test's checks run. openList has to come first.
class IntervalEditTest : public ScheduleTest {
protected:
    // Runs a new schedule's editor and, inside it, one interval editor driven by act.
    void runIntervalEditor(std::function<void(IE &)> act) {
        // The inner driver is queued from within the outer one, once the schedule editor is up, so
        // it meets the interval editor that the click opens. The click returns after that dialog
        // has closed, so act must close it, by an accepted OK or by Cancel.
        nextEditor(EditDialog::ModeNew, [act](Edit &e) {
            nextIntervalEditor(act);
            click(e, Edit::NewIntervalId);
            EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "the interval editor ran";
            // Cancelled, so no schedule is saved.
            e.closeWindow(ui::IdCancel);
        });
        press(ExamDialog::NewId);
    }
    static void set(IE &e, int id, const char *text) { e.control<QLineEdit>(id)->setText(QString::fromUtf8(text)); }
    static void check(IE &e, const std::string &days) {
        // The letters run from Monday to Sunday, with H for Thursday and U for Sunday, and the day
        // buttons' ids must follow MondayId in that order. Days not named are cleared: "MTWHF"
        // sets 0 to 4 and clears 5 and 6.
        for (int day = 0; day < 7; ++day)
            e.control<QAbstractButton>(IE::MondayId + day)->setChecked(days.find("MTWHFSU"[day]) != std::string::npos);
    }
};

} // namespace

TEST_F(IntervalEditTest, TheNameIsBuiltFromEveryTimeAndTheDaysSet) {
    openList();
    struct Case {
        const char *what;
        const char *times[6];
        const char *days;
        bool widen;
        const char *name, *shownStart;
    };
    // The name is the ordinary hours, the day letters, then the two holiday ranges, each set off
    // by two spaces. Equal start and stop times are accepted, as 09:30-09:30 shows.
    const Case cases[] = {
        {"all days, every pair all day", {"00:00", "23:59", "00:00", "23:59", "00:00", "23:59"}, "MTWHFSU", true,
         "00:00-23:59 MTWHFSU  00:00-23:59  00:00-23:59", "00:00"},
        {"a one-digit hour, Monday to Friday", {"8:00", "17:00", "00:00", "00:00", "00:00", "00:00"}, "MTWHF", false,
         "08:00-17:00 MTWHF  00:00-00:00  00:00-00:00", "08:00"},
        {"equal times", {"09:30", "09:30", "00:00", "00:00", "00:00", "00:00"}, "U", false,
         "09:30-09:30 U  00:00-00:00  00:00-00:00", "09:30"},
    };
    for (const Case &c : cases) {
        runIntervalEditor([&c](IE &e) {
            EXPECT_EQ(e.windowTitle(), " New Time Interval") << c.what;
            if (c.widen)
                click(e, IE::HolidayHoursId);
            for (int i = 0; i < 6; ++i)
                set(e, kTimeIds[i], c.times[i]);
            check(e, c.days);
            // The <Always> interval exists already: its name is refused as a copy.
            const bool always = std::string(c.name) == kAlwaysInterval;
            ui::BoxRecorder boxes;
            EXPECT_EQ(pressOk(e), !always) << c.what;
            EXPECT_EQ(boxes.boxes.size(), always ? 1u : 0u) << c.what;
            EXPECT_EQ(e.BuildName(), c.name) << c.what;
            // Read after OK, which leaves the hour padded in the field: "8:00" was put in and
            // "08:00" is shown.
            EXPECT_EQ(e.control<QLineEdit>(IE::StartId)->text().toStdString(), c.shownStart) << c.what;
            // A refused OK leaves the dialog open, so it needs closing here; the other cases
            // closed with their OK.
            if (always)
                e.closeWindow(ui::IdCancel);
        });
        EXPECT_TRUE(isFree(c.name)) << c.what;
    }
    // The three cases add two rows, because the first is refused as a copy of <Always>: 2 + 2 = 4.
    EXPECT_EQ(copies("").size(), 4u) << "the two built-in free intervals and the two new ones";
}

TEST_F(IntervalEditTest, BadTimesAndAnExistingIntervalAreRefused) {
    openList();
    struct Case {
        const char *what;
        int id;
        const char *text;
        const char *message;
    };
    // Each case changes at most one field of a fresh dialog. The 10:00 and 01:00 starts are
    // refused against stop times left untouched, and the last case shows that the holiday hours
    // are checked even while the dialog is narrow.
    const Case cases[] = {
        {"a fresh dialog is the <Never> interval", 0, "", "This Time Interval already exists."},
        {"start 24:00", IE::StartId, "24:00", "You have an invalid Start Time."},
        {"stop 17:60", IE::StopId, "17:60", "You have an invalid Stop Time."},
        {"stop before start", IE::StartId, "10:00", "Start Time must precede Stop Time."},
        {"holiday 2 stop before its start", IE::H2StartId, "01:00", "Start Time must precede Stop Time."},
    };
    for (const Case &c : cases) {
        runIntervalEditor([&c](IE &e) {
            // Id 0 means no field is changed.
            if (c.id)
                set(e, c.id, c.text);
            ui::BoxRecorder boxes;
            EXPECT_FALSE(pressOk(e)) << c.what;
            // One box per OK: a bad time is told by itself, with no second message about the name.
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes.boxes[0].text, c.message) << c.what;
            EXPECT_EQ(boxes.boxes[0].caption, "Time Interval") << c.what;
            e.closeWindow(ui::IdCancel);
        });
    }
    EXPECT_EQ(copies("").size(), 2u) << "nothing written";
}

TEST_F(IntervalEditTest, WidenedAtTheScreensEdgeTheDialogMovesBackOntoIt) {
    openList();
    runIntervalEditor([](IE &e) {
        const QRect screen = e.screen()->geometry();
        EXPECT_FALSE(e.control(IE::H1StartId)->isEnabled()) << "holiday hours off while narrow";
        const int narrow = e.width();
        // Narrow, the dialog ends one pixel inside the right edge: on a screen whose right is 799,
        // a width of 300 puts it at 499 to 798, so widening by more than a pixel would cross the
        // edge. Half its height already hangs below the bottom.
        e.move(screen.right() - narrow, screen.bottom() - e.height() / 2);
        click(e, IE::HolidayHoursId);
        EXPECT_GT(e.width(), narrow) << "widened";
        EXPECT_LE(e.geometry().right(), screen.right()) << "moved left";
        EXPECT_LE(e.geometry().bottom(), screen.bottom()) << "moved up";
        // Moving back must not overshoot past the left or top.
        EXPECT_GE(e.x(), 0);
        EXPECT_GE(e.y(), 0);
        // Widening goes one way: the button that did it is now off.
        EXPECT_FALSE(e.control(IE::HolidayHoursId)->isEnabled());
        EXPECT_TRUE(e.control(IE::H1StartId)->isEnabled());
        // No holiday was added in this test, so both lists hold the placeholder line instead of
        // being empty.
        EXPECT_EQ(lines(e.HolidayList(1)), QStringList({"< NO HOLIDAYS DEFINED >"}));
        EXPECT_EQ(lines(e.HolidayList(2)), QStringList({"< NO HOLIDAYS DEFINED >"}));
        e.closeWindow(ui::IdCancel);
    });
}
