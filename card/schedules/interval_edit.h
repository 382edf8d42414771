#pragma once
// TimeIntervalEdit (209 "Edit Time Interval"): makes one free interval. The normal hours and
// their weekdays show at first; "Ho&liday Hours >>" widens the dialog to the hours of the two
// holiday lists, beside the names of the holidays in each. The interval's name is built from
// all its values; a name that exists as a free interval is refused.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#ifndef Q_MOC_RUN // the moc does not read the concepts the table-bound boxes use
#include "custlib/pxbox.h"
#endif

#include <QRect>
#include <array>
#include <string>

namespace orvessa {

namespace ui {
class ListBox;
}
class TimeEdit;

// The interval editor's transfer buffer, owned by the schedule editor: the six times, the
// seven days, and the name the editor's store step writes back.
struct IntervalTransfer {
    std::string start, stop, h1Start, h1Stop, h2Start, h2Stop;
    std::array<bool, 7> days{};
    std::string name;

    void Clear() { *this = IntervalTransfer(); }
};

class TimeIntervalEdit : public EditDialog {
    Q_OBJECT
public:
    enum Control {
        StartId = 135, StopId = 136, H1StartId = 223, H1StopId = 224, H2StartId = 225, H2StopId = 226,
        MondayId = 300, HolidayHoursId = 307, CompactMarkerId = 310, WideMarkerId = 311, Holiday1ListId = 120,
        Holiday2ListId = 125
    };
    static constexpr unsigned HelpContext = 117;
    static constexpr int TitleId = 18; // 1018 "Time Interval"
    static constexpr int TimeSize = 6;

    TimeIntervalEdit(QWidget *parent, int mode, pxTimeInterval &intervals, pxHoliday &holidays,
                     IntervalTransfer &buffer);
    ~TimeIntervalEdit() override;

    void EvInitDialog() override;
    int CreateControls() override;
    void LoadControls() override;
    int ApplyViewMode() override;
    void SetDefaults() override;
    bool Validate() override;
    int WriteRecord(int mode) override;

    void CmHolidayHours();
    // Places the dialog at the rectangle's top-left, as wide as the marker's left edge, kept on
    // the screen (moved left or up, never past its left or top edge).
    void SizeToMarker(QRect rect, int marker);
    bool CheckTimes();
    void FillRecord(pxTimeIntervalRecord &row) const;
    std::string BuildName() const;

    TpxBox<ui::ListBox, StringList> *HolidayList(int list) const { return list == 2 ? list2_ : list1_; }

private:
    void LayOut();
    QRect ScreenArea() const;
    bool CheckPair(TimeEdit *start, TimeEdit *stop);
    bool Refuse(int messageId);
    void HolidayListFocused(int list);
    std::string Text(int id) const;

    pxTimeInterval &intervals_;
    pxHoliday &holidays_;
    IntervalTransfer &buffer_;
    QWidget *content_ = nullptr;
    std::array<TimeEdit *, 6> times_{};
    TpxBox<ui::ListBox, StringList> *list1_ = nullptr;
    TpxBox<ui::ListBox, StringList> *list2_ = nullptr;
};

} // namespace orvessa
