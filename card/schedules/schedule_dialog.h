#pragma once
// TimeScheduleDialog (list 202, "Time Schedules"): every schedule by name, the two built-in ones
// included. It opens the schedule editor for a new, an edited or a viewed schedule and deletes
// schedules nothing refuses: the built-in ones never, nor one an access group, a point or a
// network uses. A delete takes the schedule's interval copies with it; the free intervals stay.
#include "card/schedules/schedule_edit.h"
#include "dbshell/dialogs/exam_dialog.h"

#include <string>

namespace orvessa {

class DataWindow;

class TimeScheduleDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 2;
    static constexpr int TitleSchedules = 116;
    static constexpr unsigned HelpContext = 76;

    TimeScheduleDialog(QWidget *parent, ScheduleTables &tables);
    ~TimeScheduleDialog() override;

    void SetupWindow() override;
    bool PrepareEdit(const char *key, int mode) override; // LoadRecord
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override; // GetEditedKeys
    void CmDelete() override;                                 // DeleteRecord

    const std::string &NameBuffer() const { return name_; }
    const pxTimeScheduleRecord &Record() const { return record_; }

private:
    ScheduleTables &tables_;
    pxTimeScheduleRecord record_;
    std::string name_;
};

// Menu command 109 "&Time Schedules": the holiday, time-schedule and time-interval tables open
// for the run of the list and its editors.
void RunTimeSchedules(QWidget *parent);

} // namespace orvessa
