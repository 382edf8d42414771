#pragma once
// AccessScheduleDialog (602 "Add Access Schedule"): the operator picks doors and floor groups
// and one time schedule; each pick that passes the group's capacity checks becomes an access
// schedule of the group being edited. Only the editor's working data changes: the tables wait
// for the editor's save.
#include "card/access/access_group_data.h"
#include "platform/ui/dialog.h"

#include <vector>

namespace orvessa {
class TListBoxWind;
namespace ui {
class ComboBox;
class ListBox;
} // namespace ui
} // namespace orvessa

inline constexpr int kAccessScheduleDialog = 602;
inline constexpr int kAccessGroupEditDialog = 600;

class AccessScheduleDialog : public orvessa::ui::Dialog {
    Q_OBJECT
public:
    enum Control { AddId = 509, PointListId = 215, IntervalListId = 210, ScheduleComboId = 102 };
    static constexpr unsigned HelpContext = 102;
    static constexpr int ScheduleNameSize = 31;

    AccessScheduleDialog(QWidget *parent, AccessGroupEditData &data);
    ~AccessScheduleDialog() override;

    void CmAdd();
    void EvScheduleCombo();
    void EvIntervalList();

    orvessa::TListBoxWind *Points() const { return points_; }
    orvessa::ui::ComboBox *Schedules() const { return schedules_; }
    orvessa::ui::ListBox *Intervals() const { return intervals_; }

protected:
    void setupWindow() override;

private:
    void FillPoints();
    void EnableAdd();
    void FillIntervals();
    void GetSelectedPoints(std::vector<AccessData *> &out) const;

    AccessGroupEditData &data_;
    AccDataList access_;
    orvessa::TListBoxWind *points_ = nullptr;
    orvessa::ui::ComboBox *schedules_ = nullptr;
    orvessa::ui::ListBox *intervals_ = nullptr;
};

// The access-group dialogs' resources (600 and 602), registered once.
void RegisterAccessGroupResources();
