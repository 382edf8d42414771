#pragma once
// TimeScheduleDisplayDialog (309 "Display Time Schedule"): a week chart of one schedule. A grid
// of 24 hour columns and 9 rows (Monday to Sunday, holiday list 1, holiday list 2) with a black
// bar for each interval in each row where it applies. The intervals are the caller's set, read
// afresh from their free rows on every paint, so the chart shows the editor's set as it is,
// saved or not, and the rows as they are when it repaints.
#include "platform/ui/dialog.h"

#include <string>
#include <vector>

class SortedStringSet;
class pxTimeInterval;

namespace orvessa {

class TimeScheduleDisplayDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Control { TitleId = 118, GridId = 119 };
    static constexpr int Columns = 24, Rows = 9, HourLabels = 25;
    // The grid's size before SetupWindow trims it to whole columns and rows.
    static constexpr int GridWidth = 487, GridHeight = 99;
    static constexpr QRgb GridLineColour = 0xFFC0C0C0;

    // Neither the name nor the set is copied: both outlive the dialog.
    TimeScheduleDisplayDialog(QWidget *parent, const std::string &schedule, const SortedStringSet &intervals,
                              pxTimeInterval &table);

    void SetupWindow();
    // Paints the chart into the grid control; always true.
    bool DrawSchedule(QPainter &dc);

    QWidget *Grid() const { return grid_; }
    const std::vector<QWidget *> &HourLabelControls() const { return hourLabels_; }

protected:
    void setupWindow() override;

private:
    void LayOut();
    void DrawBar(QPainter &dc, int row, const char *start, const char *stop) const;
    int XOf(int minutes) const;

    const std::string &schedule_;
    const SortedStringSet &intervals_;
    pxTimeInterval &table_;
    QWidget *area_ = nullptr;
    QWidget *grid_ = nullptr;
    std::vector<QWidget *> hourLabels_;
};

} // namespace orvessa
