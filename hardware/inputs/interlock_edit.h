#pragma once
// PointInterlockEdit: the interlocks of one point. An interlock ties an output of an APM to an
// input of the same APM (table "interlck", one row per pair); an output takes at most four
// inputs. Opened for an input (kind 1) it lists the outputs tied to it and those that may be
// added; opened for an output (kind 2) the inputs. OK deletes the rows of the points moved out,
// inserts those of the points moved in and marks each changed pair's output point modified;
// the opening editor queues the I/O server's commands (ChangedOutputs).
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/shell/long_name.h"
#include "hardware/point_groups/member_lists.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa {

class PointInterlockEdit : public EditDialog, public PointMemberLists {
    Q_OBJECT
public:
    static constexpr int ResourceId = 1801;
    static constexpr int PointTextId = 120;
    static constexpr int MaxInputsPerOutput = 4;

    // text: not read; path: the point's network, APM and name joined by "@"; kind 1 an input,
    // 2 an output; mode: the opening editor's.
    PointInterlockEdit(QWidget *parent, const char *text, int mode, const std::string &path, int kind);
    ~PointInterlockEdit() override;

    void SetupWindow() override;
    int CreateControls() override;
    void LoadControls() override { FillLists(); }
    bool Validate() override;
    int WriteRecord(int mode) override;

    void FillLists();
    void FillAvailable(int mode) override;
    void FillMembers(int mode) override;
    void CmAdd(int code);
    void CmRemove(int code);
    void EnableArrows();
    // The row of the pair a member text names with this point.
    void BuildRow(pxPointInterlockRecord &row, const std::string &text) const;
    void SaveInterlocks();

    int Kind() const { return kind_; }
    // The output paths (network "@" APM "@" name) of the pairs written by OK.
    const std::vector<std::string> &ChangedOutputs() const { return changedOutputs_; }

private:
    const char *ThisType() const { return kind_ == 1 ? "Input" : "Output"; }
    const char *ListedType() const { return kind_ == 1 ? "Output" : "Input"; }
    void MarkOutputModified(const pxPointInterlockRecord &row);
    int MemberCount() const;

    int kind_;
    TLongName point_;
    std::unique_ptr<pxPointInterlock> interlocks_;
    std::unique_ptr<pxPoint> points_;
    std::vector<std::string> changedOutputs_;
};

} // namespace orvessa
