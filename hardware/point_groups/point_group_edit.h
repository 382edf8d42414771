#pragma once
// PointGroupEdit: the editor of one point group of any kind (dialog 1403): its name, and the
// points in the group and those available, between which the operator moves points. On OK it
// checks the name (unique across all kinds) and writes the group as one unit (point_group_save.h).
// Nothing is queued for the I/O server.
//
// Opened by the point group list in mode 1 new, 2 edit or 3 view.
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/point_groups/member_lists.h"
#include "hardware/point_groups/point_group_data.h"

#include <string>

namespace orvessa {

class TNameEdit;

// The program-wide tables of the group commands: the headers, the points and the members.
struct PointGroupTables {
    explicit PointGroupTables(pxPoint &pointTable) : points(pointTable) {}
    pxPointGroupType headers;
    pxPoint &points;
    pxPointGroup members;
};

// What the list hands the editor: its name buffer (the editor's transfer buffer), the header
// row it loaded and the kind's descriptor.
struct PointGroupEditArgs {
    std::string &nameBuffer;
    const pxPointGroupTypeRecord &row;
    const PointGroupData &data;
};

class PointGroupEdit : public EditDialog, public PointMemberLists {
    Q_OBJECT
public:
    static constexpr int ResourceId = 1403, NameId = 120;
    static constexpr int NameLength = 30;

    PointGroupEdit(QWidget *parent, const PointGroupEditArgs &args, PointGroupTables &tables, int mode,
                   const char *groupName);
    ~PointGroupEdit() override;

    int CreateControls() override;
    void SetupWindow() override;
    void LoadControls() override { FillLists(); }
    bool Validate() override;
    int WriteRecord(int mode) override;

    void FillLists();
    void FillAvailable(int mode) override;
    void FillMembers(int mode) override;
    // Button 110 and 111; a double click (code 5) moves nothing.
    void CmAdd(int code);
    void CmRemove(int code);
    // The header row to write: the form's name, the kind's type, the elevator, Modified.
    void BuildRecord(pxPointGroupTypeRecord &row) const;

    std::string Name() const;
    const pxPointGroupTypeRecord &StartRow() const { return start_; }

private:
    bool Refuse(int message);

    std::string &nameBuffer_;
    pxPointGroupTypeRecord start_;
    const PointGroupData &data_;
    PointGroupTables &tables_;
    TNameEdit *nameEdit_ = nullptr;
};

} // namespace orvessa
