#pragma once
// The two point lists of the point group and interlock editors: the points in the group (list
// 128 under caption 127) and the points available (list 122 under caption 121), with the arrow
// buttons 110 (join) and 111 (leave) between them. A point is one text, network " @ " APM
// " @ " point (StringTrio), shown in the columns "Network", "APM" and "Point".
//
// The four sets (added, removed, loaded members, available) are sorted sets, and the available
// set always holds what the available list shows, so a move looks nothing up in the lists: it
// costs the same with fifty thousand points as with five.
#include "dbshell/group_edit.h"
#include "platform/ui/dialog_resource.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace orvessa {

class TDrawableButton;
namespace ui {
class Dialog;
}

// A point as the lists show it: network, " @ ", APM, " @ ", point name.
class StringTrio : public nstring {
public:
    static constexpr const char *Separator = " @ ";
    // The whole text alone, without the parts.
    static std::string Join(std::string_view network, std::string_view apm, std::string_view point);

    StringTrio(const std::string &network, const std::string &apm, const std::string &point);
    // A whole text, split at its first two separators (a missing part is empty).
    explicit StringTrio(const std::string &text);

    void GetParts(std::string &network, std::string &apm, std::string &point) const;
    const std::string &Network() const { return network_; }
    const std::string &Apm() const { return apm_; }
    const std::string &Point() const { return point_; }

private:
    std::string network_, apm_, point_;
};

// A sorted set of texts (exact text, case included).
class MemberSet {
public:
    // False when the text was there already.
    bool Add(std::string_view text) { return texts_.emplace(text).second; }
    // False when the text was not there.
    bool Remove(std::string_view text);
    // Many texts at once (a fill): sorted first, so each goes in at the end.
    void AddAll(std::vector<std::string> &&texts);
    bool Has(std::string_view text) const { return texts_.find(text) != texts_.end(); }
    std::size_t Count() const { return texts_.size(); }
    bool IsEmpty() const { return texts_.empty(); }
    void Flush() { texts_.clear(); }
    auto begin() const { return texts_.begin(); }
    auto end() const { return texts_.end(); }

private:
    std::set<std::string, std::less<>> texts_;
};

// The member-list object of the point group and interlock editors (the editor inherits it
// beside EditDialog and supplies FillAvailable and FillMembers).
class PointMemberLists : public GroupEdit {
public:
    enum Control {
        AddButtonId = 110, RemoveButtonId = 111, AvailableCaptionId = 121, AvailableListId = 122,
        MembersCaptionId = 127, MembersListId = 128
    };
    // The notification codes of the arrow buttons: a click, and the second click of a double
    // click, which the editors ignore.
    static constexpr int Clicked = 0, DoubleClicked = 5;
    static constexpr int ColumnWidth = 100;

    // memberTable: the rows that hold the members ("ptgroup", "interlck"); pointTable: "point",
    // which the lists are bound to.
    PointMemberLists(pxClass *memberTable, pxClass *pointTable, const char *groupName);
    ~PointMemberLists() override;

    // The controls' entries of a dialog resource, in layout order: captions, lists side by
    // side with the arrows between them.
    static std::vector<ui::ControlSpec> ResourceControls(const char *membersCaption, const char *availableCaption);
    // Makes the two lists and the arrow buttons on the dialog (its resource holds the entries
    // above) and wires the arrows: add (110) and remove (111) get the notification code.
    void CreateMemberControls(ui::Dialog &dialog, pxClass &pointTable, std::function<void(int code)> add,
                              std::function<void(int code)> remove);
    // Report lists split at "@" into "Network", "APM" and "Point", 100 wide, fitted.
    void SetupPointColumns();

    // Empties both lists and the four sets (GroupEdit::Reset).
    void Clear() override;
    // The selected available point joins the group (GroupEdit::AddSelected).
    void AddMember() override;
    // The selected member leaves the group (GroupEdit::RemoveSelected).
    void RemoveMember() override;
    void AddSelected() { AddMember(); }
    void RemoveSelected() { RemoveMember(); }

    // For FillAvailable and FillMembers: a point that may join; a member row read, shown in the
    // member list.
    void AddAvailable(const StringTrio &point) { available_.Add(point.Text()); }
    void AddAvailable(std::vector<std::string> &&texts) { available_.AddAll(std::move(texts)); }
    void AddLoadedMember(const StringTrio &point);
    // The same for a run of rows, shown in one insertion.
    void AddLoadedMembers(const std::vector<StringTrio> &points);
    // The loaded members leave the available set, so a point shows in one list only.
    void DropLoadedFromAvailable();
    // The available list shown from the available set; line 0 selected.
    void ShowAvailable();
    // Line 0 of each list selected when it has lines; the columns fitted.
    void SelectFirstLines();
    // 111 on exactly when the member list has lines; 110 when the available list has lines and
    // the editor allows more.
    void EnableArrows(bool moreAllowed = true);

    const MemberSet &Added() const { return added_; }
    const MemberSet &RemovedSet() const { return removedSet_; }
    const MemberSet &Loaded() const { return loaded_; }
    const MemberSet &Available() const { return available_; }
    ListWindow *AvailableList() const { return availableList_; }
    ListWindow *MembersList() const { return membersList_; }
    TDrawableButton *AddButton() const { return addButton_; }
    TDrawableButton *RemoveButton() const { return removeButton_; }

    // Sets the captions over the lists.
    void SetCaptions(const std::string &members, const std::string &available);

protected:
    MemberSet added_, removedSet_, loaded_, available_;

private:
    ui::Dialog *dialog_ = nullptr;
    TDrawableButton *addButton_ = nullptr;
    TDrawableButton *removeButton_ = nullptr;
};

// The arrow buttons' faces (bitmaps 1110 and 1111, pressed 3110 and 3111); registered once.
void RegisterMemberListArtwork();

} // namespace orvessa
