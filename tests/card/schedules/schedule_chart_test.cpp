// The week chart, grabbed into an image: the grid trimmed to whole columns and rows, a black
// bar per interval and row, the holiday rows whatever the days, light-grey grid lines over the
// bars, and nothing for what cannot be read.
#include "card/schedules/schedule_display.h"
#include "tests/card/schedules/schedule_fixture.h"

#include <QImage>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using Chart = TimeScheduleDisplayDialog;
// Pixels per hour column and per day row: 24 columns of 20 make the 480 and 9 rows of 11 the 99
// that the first test expects of the grid.
constexpr int C = 20, R = 11;
const QRgb kBlack = qRgb(0, 0, 0), kWhite = qRgb(255, 255, 255), kGrid = qRgb(192, 192, 192);

class ScheduleChartTest : public ScheduleTest {
protected:
    // Runs one chart from creation to close and returns what its grid painted. It reads tables_,
    // so openList must have run before. The chart is a local and is gone on return, which is why
    // the grid's size is put aside in size_.
    QImage draw(const std::vector<std::string> &names, const std::string &title = "Office") {
        SortedStringSet set;
        for (const std::string &name : names)
            set.Add(nstring(name.c_str()));
        Chart chart(&window(), title, set, tables_->intervals);
        chart.create();
        EXPECT_EQ(chart.control<QLineEdit>(Chart::TitleId)->text().toStdString(), title);
        size_ = chart.Grid()->size();
        QImage image = chart.Grid()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        chart.closeWindow(ui::IdOk);
        return image;
    }
    // Inside the bar area of a row: away from the frame and the grid lines.
    static QRgb at(const QImage &image, int x, int row) { return image.pixel(x, row * R + R / 2); }

    QSize size_;
};

} // namespace

TEST_F(ScheduleChartTest, OfficeHoursAreBlackFromEightToFiveOnWeekdaysOnly) {
    openList();
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    const QImage image = draw({office});
    EXPECT_EQ(size_, QSize(480, 99)) << "a 487-pixel control is trimmed to 480";
    for (int row = 0; row < 9; ++row) {
        // Rows 0 to 4 are Monday to Friday, 5 and 6 the weekend, 7 and 8 the holidays, which stay
        // white here because addInterval leaves both holiday spans at 00:00-00:00.
        const bool weekday = row < 5;
        // One pixel to each side of the hour, because x = 160 and x = 340 are themselves grid
        // lines: the bar is looked for at 161 and 339, the white at 159 and 341.
        EXPECT_EQ(at(image, 8 * C + 1, row), weekday ? kBlack : kWhite) << "row " << row << " at 08:00";
        EXPECT_EQ(at(image, 17 * C - 1, row), weekday ? kBlack : kWhite) << "row " << row << " before 17:00";
        EXPECT_EQ(at(image, 8 * C - 1, row), kWhite) << "row " << row << " before 08:00";
        EXPECT_EQ(at(image, 17 * C + 1, row), kWhite) << "row " << row << " after 17:00";
    }
    for (int k = 1; k < 24; ++k) {
        // Monday's bar runs from x = 160 to 340, so k = 9 to 16 show that the lines are painted
        // over it.
        EXPECT_EQ(image.pixel(k * C, 5), kGrid) << "grid line x = " << k * C << " over Monday";
        EXPECT_EQ(image.pixel(k * C, 7 * R + 5), kGrid) << "grid line x = " << k * C << " over Hol1";
    }
    for (int k = 1; k < 9; ++k)
        EXPECT_EQ(image.pixel(200, k * R), kGrid) << "grid line y = " << k * R << " over the bar";
}

TEST_F(ScheduleChartTest, HolidayRowsShowTheirHoursWithNoWeekdaySet) {
    openList();
    const std::string holidays = addInterval("00:00", "00:00", "", "10:00-12:00", "13:00-14:30");
    const QImage image = draw({holidays});
    // x = 230 is 11:30, inside the first holiday span: a weekday row that took its hours from a
    // holiday would be black here.
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(at(image, 11 * C + C / 2, row), kWhite) << "row " << row;
    EXPECT_EQ(at(image, 10 * C + 1, 7), kBlack);
    EXPECT_EQ(at(image, 12 * C - 1, 7), kBlack);
    EXPECT_EQ(at(image, 12 * C + 1, 7), kWhite);
    EXPECT_EQ(at(image, 13 * C + 1, 8), kBlack);
    // 280 + 600/60 = 290, so 289 is still the bar and 291 is past it.
    EXPECT_EQ(at(image, 14 * C + (30 * C) / 60 - 1, 8), kBlack) << "x of 14:30 = 14·C + (30·C)/60";
    EXPECT_EQ(at(image, 14 * C + (30 * C) / 60 + 1, 8), kWhite);
    EXPECT_EQ(at(image, 10 * C + 1, 8), kWhite);
}

TEST_F(ScheduleChartTest, WhatCannotBeReadDrawsNothing) {
    openList();
    struct Case {
        const char *what;
        std::function<std::string()> make;
    };
    const Case cases[] = {
        {"start equal to stop", [] { return addInterval("09:00", "09:00", "MTWHFSU", "09:00-09:00", "09:00-09:00"); }},
        {"a name without a free row",
         [] {
             const std::string name = addInterval("01:00", "23:00", "MTWHFSU");
             // The schedule's copy keeps the name in the table after the free row is deleted, so a
             // chart that took any row of that name would still paint 01:00 to 23:00.
             addSchedule("Held", {name});
             pxTimeInterval table;
             EXPECT_TRUE(DeleteFreeInterval(table, name));
             return name;
         }},
        {"a stored hour of 24",
         [] {
             const std::string name = addInterval("01:00", "23:00", "M");
             pxTimeInterval table;
             pxTimeIntervalRecord row;
             EXPECT_TRUE(ReadFreeInterval(table, name, row));
             row.SetText("Stop Time", "24:00");
             EXPECT_TRUE(table.Update(row));
             return name;
         }},
    };
    for (const Case &c : cases) {
        const QImage image = draw({c.make()});
        // The samples are 00:30, 09:30 and 20:30, at x = 10, 190 and 410, half a column from the
        // grid lines; the last two lie inside the 01:00-23:00 of the second and third cases.
        for (int row = 0; row < 9; ++row)
            for (int x : {C / 2, 9 * C + C / 2, 20 * C + C / 2})
                EXPECT_EQ(at(image, x, row), kWhite) << c.what << ": row " << row << " x " << x;
    }
}

// The chart reads the rows again on each paint: a free row deleted while it is open is gone
// from the next paint.
TEST_F(ScheduleChartTest, EachPaintReadsTheFreeRowsAgain) {
    openList();
    const std::string office = addInterval("08:00", "17:00", "MTWHF");
    SortedStringSet set;
    set.Add(nstring(office.c_str()));
    Chart chart(&window(), "Office", set, tables_->intervals);
    chart.create();
    // grab renders the widget anew on each call, so two calls are two paints of the same open
    // chart.
    auto grabbed = [&chart] { return chart.Grid()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(at(grabbed(), 10 * C + C / 2, 0), kBlack) << "Monday 10:30 while the row exists";
    pxTimeInterval table;
    ASSERT_TRUE(DeleteFreeInterval(table, office));
    EXPECT_EQ(at(grabbed(), 10 * C + C / 2, 0), kWhite) << "Monday 10:30 once the row is gone";
    chart.closeWindow(ui::IdOk);
}
