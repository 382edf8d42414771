#pragma once
// The point group commands: the list of the groups of one kind (PointGroupDialog, dialog 202)
// with the editor for new, edit and view and the delete of a group. A new floor group from the
// menu belongs to the elevator the operator picks first; the list opened from an elevator's APM
// editor keeps that elevator for all its groups. Nothing is queued for the I/O server.
#include "dbshell/dialogs/exam_dialog.h"
#include "hardware/point_groups/point_group_edit.h"

#include <string>
#include <vector>

namespace orvessa {

class PointGroupDialog : public ExamDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t Right = 0x800;

    PointGroupDialog(QWidget *parent, PointGroupData &data, PointGroupTables &tables);
    ~PointGroupDialog() override;

    void SetupWindow() override;
    int SetupList() override;
    void FillList() override;
    void EditRecord(int mode) override;
    bool PrepareEdit(const char *key, int mode) override;
    void CreateEditor(const char *key, int mode) override;
    void GetListTexts(char *oldText, char *newText) override;
    void CmDelete() override;

    // The elevator of a new floor group, chosen by the operator: false when there is none or
    // the choice was cancelled (network and APM then empty).
    bool SelectElevator();
    // The elevators' paths into the list; their number.
    int ListElevators(std::vector<std::string> &paths);

    const PointGroupData &Data() const { return data_; }
    const pxPointGroupTypeRecord &Row() const { return row_; }
    const std::string &NameBuffer() const { return nameBuffer_; }

private:
    PointGroupData &data_;
    PointGroupTables &tables_;
    pxPointGroupTypeRecord row_;
    std::string nameBuffer_;
};

// Menu commands 102, 104, 106 and 120: the kind's list over the program-wide tables.
void RunDoorGroupSetup(QWidget *window);
void RunInputPointGroupSetup(QWidget *window);
void RunOutputPointGroupSetup(QWidget *window);
void RunFloorGroupSetup(QWidget *window);

// The floor-group command of the elevator APM editors (Edit4420pAPM::EditFloorGroups): the
// floor groups of the elevator the descriptor names, over the APMs command's point table.
void EditFloorGroups(QWidget *apmEditor, PointGroupData &data, pxPoint &points);

} // namespace orvessa
