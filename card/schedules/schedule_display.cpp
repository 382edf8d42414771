/*
 * Draws a schedule's week as bars on a grid. LayOut creates the title, labels and grid at fixed
 * sizes, SetupWindow trims the grid to whole columns and rows and places the hour labels, and
 * ChartGrid sends its paint events back to DrawSchedule. DrawSchedule reads the intervals through
 * references to the caller's set and table, and DrawBar and XOf turn their times into pixels using
 * the trimmed size.
 */
#include "card/schedules/schedule_display.h"

#include "card/schedules/schedule_resources.h"
#include "card/schedules/schedule_rows.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "custlib/drawing_tools.h"
#include "platform/ui/dialog_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvessa {

namespace {

// RowHeight has to stay GridHeight / Rows, 99 / 9 = 11, or the row labels drift away from the rows
// they name.
constexpr int GridLeft = 44, GridTop = 30, RowLabelLeft = 5, RowHeight = 11, LabelGap = 3;
constexpr const char *kRowLabels[TimeScheduleDisplayDialog::Rows] = {"Mon", "Tue", "Wed", "Thur", "Fri",
                                                                      "Sat", "Sun", "Hol1", "Hol2"};

// The grid control: its paint is the dialog's chart.
class ChartGrid : public QWidget {
public:
    ChartGrid(QWidget *parent, TimeScheduleDisplayDialog &dialog) : QWidget(parent), dialog_(dialog) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter dc(this);
        dialog_.DrawSchedule(dc);
    }

private:
    TimeScheduleDisplayDialog &dialog_;
};

} // namespace

TimeScheduleDisplayDialog::TimeScheduleDisplayDialog(QWidget *parent, const std::string &schedule,
                                                     const SortedStringSet &intervals, pxTimeInterval &table)
    : ui::Dialog(parent, (RegisterScheduleResources(), kScheduleDisplayDialog)), schedule_(schedule),
      intervals_(intervals), table_(table) {
    LayOut();
}

// The title over a fixed area holding the row labels, the grid and the hour labels.
void TimeScheduleDisplayDialog::LayOut() {
    auto *title = static_cast<QLineEdit *>(addControl({TitleId, ui::ControlKind::Edit, "", ui::StyleReadOnly, 31}));
    title->setFrame(false);
    area_ = new QWidget(this);
    area_->setFixedSize(GridLeft + GridWidth + 16, GridTop + GridHeight + 6);
    for (int row = 0; row < Rows; ++row) {
        auto *label = new QLabel(QString::fromUtf8(kRowLabels[row]), area_);
        label->setGeometry(RowLabelLeft, GridTop + row * RowHeight - 1, GridLeft - RowLabelLeft - 2, RowHeight + 2);
    }
    grid_ = new ChartGrid(area_, *this);
    grid_->setProperty(ui::ControlIdProperty, GridId);
    grid_->setGeometry(GridLeft, GridTop, GridWidth, GridHeight);
    for (int hour = 0; hour < HourLabels; ++hour) {
        auto *label = new QLabel(QString::number(hour), area_);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        hourLabels_.push_back(label);
    }
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->insertWidget(0, title);
    outer->insertWidget(1, area_);
}

void TimeScheduleDisplayDialog::setupWindow() {
    ui::Dialog::setupWindow();
    SetupWindow();
}

// Whole pixels for every column and row; the hour labels centred over the column lines.
void TimeScheduleDisplayDialog::SetupWindow() {
    control<QLineEdit>(TitleId)->setText(QString::fromStdString(schedule_));
    // With the declared size, 487 % 24 = 7 takes the width to 480 and 99 % 9 = 0 leaves the height
    // at 99. Columns are then 20 pixels wide and rows 11 high, with no remainder at the edges.
    const int width = grid_->width() - grid_->width() % Columns;
    const int height = grid_->height() - grid_->height() % Rows;
    grid_->resize(width, height);
    const QFontMetrics metrics(font());
    const int labelHeight = metrics.height() + metrics.leading();
    const int column = width / Columns;
    for (int i = 0; i < HourLabels; ++i)
        hourLabels_[i]->setGeometry(grid_->x() + i * column - metrics.averageCharWidth(),
                                    grid_->y() - labelHeight - LabelGap, column, labelHeight);
}

// Hours and minutes are scaled separately, so a full hour falls exactly on a column line. With
// 20-pixel columns, 90 minutes gives 1 * 20 + 30 * 20 / 60 = 30, and 23:59 gives 460 + 19 = 479.
int TimeScheduleDisplayDialog::XOf(int minutes) const {
    const int column = grid_->width() / Columns;
    return (minutes / 60) * column + ((minutes % 60) * column) / 60;
}

// A time outside 00:00-23:59 draws no bar in its row.
void TimeScheduleDisplayDialog::DrawBar(QPainter &dc, int row, const char *start, const char *stop) const {
    const int from = ChartMinutes(start), to = ChartMinutes(stop);
    if (from < 0 || to < 0)
        return;
    const int rowHeight = grid_->height() / Rows;
    // From 08:00 to 17:30 is 160 to 350, a bar 190 pixels wide. A stop at or before the start
    // draws nothing, and neither does an interval too short to reach the next pixel, such as 08:00
    // to 08:02.
    const int left = XOf(from), right = XOf(to);
    // Black fill and black outline cover the same pixels: from the start up to the stop.
    if (right > left)
        dc.fillRect(QRect(left, row * rowHeight, right - left, rowHeight), Qt::black);
}

// The order matters: the background would cover bars drawn before it, and the grid lines come last
// so that they stay visible across the bars.
bool TimeScheduleDisplayDialog::DrawSchedule(QPainter &dc) {
    TDrawingRecord record;
    TDrawingTools tools(record);
    record.SetRect(QRect(0, 0, grid_->width(), grid_->height()));
    record.brush = QBrush(Qt::white);
    tools.Draw(dc, DrawKindRect, 0);
    tools.Draw(dc, DrawKindDouble, 0);
    for (const nstring &name : intervals_) {
        // A name with no readable free row is skipped, and the other intervals are still drawn.
        pxTimeIntervalRecord row;
        if (!ReadFreeInterval(table_, name.Text(), row))
            continue;
        // The seven day flags are read by position from "Monday", so they have to be consecutive
        // fields in Monday-to-Sunday order, matching rows 0 to 6. The two holiday rows check no
        // flag; their own times decide whether a bar appears.
        for (int day = 0; day < 7; ++day)
            if (std::string(pxText(row, pxTimeIntervalRecord::Index("Monday") + day)) == "Y")
                DrawBar(dc, day, row.Text("Start Time"), row.Text("Stop Time"));
        DrawBar(dc, 7, row.Text("H1 Start Time"), row.Text("H1 Stop Time"));
        DrawBar(dc, 8, row.Text("H2 Start Time"), row.Text("H2 Stop Time"));
    }
    const int width = grid_->width(), height = grid_->height();
    const int column = width / Columns, rowHeight = height / Rows;
    dc.setPen(QPen(QColor::fromRgb(GridLineColour), 1));
    for (int k = 1; k < Rows; ++k)
        dc.drawLine(1, k * rowHeight, width - 1, k * rowHeight);
    for (int k = 1; k < Columns; ++k)
        dc.drawLine(k * column, 1, k * column, height - 1);
    return true;
}

} // namespace orvessa
