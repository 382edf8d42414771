#pragma once
// PointInterlockEdit: the interlocks of one point. An interlock ties an output of an APM to an
// input of the same APM (table "interlck", one row per pair); an output takes at most four
// inputs. Opened for an input (kind 1) it lists the outputs tied to it and those that may be
// added; opened for an output (kind 2) the inputs. OK deletes the rows of the points moved out,
// inserts those of the points moved in and marks each changed pair's output point modified;
// the opening editor queues the I/O server's commands (ChangedOutputs).
#include "common/pxtables/pxtables.h"
#include "dbshell/edit_dialog.h"
#include "dbshell/long_name.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvessa {

class GroupEdit;
class TListBoxWind;

class PointInterlockEdit : public EditDialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 1801;
    static constexpr int PointTextId = 120, MembersCaptionId = 127, MembersId = 128, AvailableCaptionId = 121,
                         AvailableId = 122, AddId = 110, RemoveId = 111;
    static constexpr int MaxInputsPerOutput = 4;
    // The notification code of a double click on an arrow: it moves nothing.
    static constexpr int DoubleClickCode = 5;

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
    void FillAvailable();
    void FillMembers();
    void CmAdd(int code);
    void CmRemove(int code);
    void EnableArrows();
    // The row of the pair a member text names with this point.
    void BuildRow(pxPointInterlockRecord &row, const std::string &text) const;
    void SaveInterlocks();

    int Kind() const { return kind_; }
    // The output paths (network "@" APM "@" name) of the pairs written by OK.
    const std::vector<std::string> &ChangedOutputs() const { return changedOutputs_; }
    // A point as the lists show it: network " @ " APM " @ " name.
    static std::string MemberText(const std::string &network, const std::string &apm, const std::string &name);

private:
    const char *ThisType() const { return kind_ == 1 ? "Input" : "Output"; }
    const char *ListedType() const { return kind_ == 1 ? "Output" : "Input"; }
    void MarkOutputModified(const pxPointInterlockRecord &row);
    int MemberCount() const;

    int kind_;
    TLongName point_;
    std::unique_ptr<pxPointInterlock> interlocks_;
    std::unique_ptr<pxPoint> points_;
    std::unique_ptr<GroupEdit> group_;
    TListBoxWind *memberList_ = nullptr;
    TListBoxWind *availableList_ = nullptr;
    std::set<std::string> available_, loaded_;
    std::vector<std::string> changedOutputs_;
};

} // namespace orvessa
