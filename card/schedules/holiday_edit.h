#pragma once
// HolidayEditDialog: the editor of one holiday (dialog 1300): its name, and the date and time
// at which the panels start and stop using their holiday hours. It writes the row the list
// opened it for, into the list the operator was working on. The Fixed and Variable radios stay
// hidden: a new holiday is "Fixed", an edited one keeps its type.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"

#include <string>

namespace orvessa {

class TDateEdit;
class TNameEdit;
class TimeEdit;

// The editor's transfer buffer, owned by the list dialog, in the order the editor makes its
// controls.
struct HolidayTransfer {
    std::string name, startTime, startDate, stopTime, stopDate;
    bool variable = false, fixed = false;

    void Clear() { *this = HolidayTransfer(); }
};

class HolidayEditDialog : public EditDialog {
    Q_OBJECT
public:
    enum Control {
        NameId = 104, StartDateId = 140, StartTimeId = 142, StopDateId = 143, StopTimeId = 144,
        FixedId = 118, VariableId = 139, StartGroupId = 1301, StopGroupId = 1302
    };
    static constexpr unsigned HelpContext = 123;
    static constexpr int TitleId = 23; // "Holiday"
    // Buffers, the terminator included.
    static constexpr int NameSize = 31, TimeSize = 6, DateSize = 6;

    // loaded: the row the list read (empty for a new holiday); list: the list (1 or 2) the
    // operator was working on.
    HolidayEditDialog(QWidget *parent, int mode, pxHoliday &table, HolidayTransfer &buffer,
                      const pxHolidayRecord &loaded, int list);
    ~HolidayEditDialog() override;

    void SetupWindow() override;
    int CreateControls() override;
    bool Validate() override;
    int WriteRecord(int mode) override;

    // The row the controls make: the loaded row with the form's texts, the list flags for the
    // list and mode, and the type.
    void ControlsToRow(pxHolidayRecord &row) const;

    const pxHolidayRecord &LoadedRow() const { return loaded_; }

private:
    std::string Text(int id) const;
    bool Refuse(int messageId);

    pxHoliday &table_;
    HolidayTransfer &buffer_;
    pxHolidayRecord loaded_;
    int list_;
    TNameEdit *name_ = nullptr;
    TimeEdit *startTime_ = nullptr, *stopTime_ = nullptr;
    TDateEdit *startDate_ = nullptr, *stopDate_ = nullptr;
};

} // namespace orvessa
