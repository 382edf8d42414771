#pragma once
// The two point lists of the point group and interlock editors: the points in the group (list
// 128 under caption 127) and the points available (list 122 under caption 121), with the arrow
// buttons 110 (join) and 111 (leave) between them. A point is one text, network " @ " APM
// " @ " point (StringTrio), shown in the columns "Network", "APM" and "Point".
//
// The four sets (added, removed, loaded members, available) are sorted sets, and the available
// set always holds what the available list shows, so a move looks nothing up in the lists: it
// costs the same with fifty thousand points as with five.
#include "dbshell/dialogs/group_edit.h"
#include "platform/ui/dialog_resource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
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

// Texts one after another in one buffer, text i ending at ends[i]: a fill's texts without an
// object per text.
struct TextRun {
    std::string chars;
    std::vector<std::uint32_t> ends;

    std::size_t Size() const { return ends.size(); }
    std::string_view Text(std::size_t i) const {
        const std::uint32_t from = i ? ends[i - 1] : 0;
        return std::string_view(chars).substr(from, ends[i] - from);
    }
    void Add(std::string_view text) {
        chars.append(text);
        ends.push_back(static_cast<std::uint32_t>(chars.size()));
    }
    // The texts given one by one, in one run.
    static TextRun Of(const std::vector<std::string> &texts) {
        TextRun run;
        for (const std::string &text : texts)
            run.Add(text);
        return run;
    }
    // A point's text, as StringTrio joins it.
    void AddPoint(std::string_view network, std::string_view apm, std::string_view point);
};

// A sorted set of texts (exact text, case included). A fill (AddAll into an empty set) is kept
// as one sorted array whose texts leave and come back by a flag, its texts in one buffer, so
// filling and emptying tens of thousands of texts allocates nothing per text; other texts go to
// a tree beside it.
class MemberSet {
public:
    // False when the text was there already.
    bool Add(std::string_view text);
    // False when the text was not there.
    bool Remove(std::string_view text);
    // Many texts at once (a fill): sorted first, so each goes in at the end.
    void AddAll(std::vector<std::string> &&texts);
    // The same for a run; with first, first[i] says whether text i went in (it was not there
    // and no text before it in the run was the same), as adding them one by one answers.
    void AddAll(const TextRun &texts, std::vector<char> *first = nullptr);
    bool Has(std::string_view text) const;
    std::size_t Count() const { return live_ + extra_.size(); }
    bool IsEmpty() const { return Count() == 0; }
    void Flush();

    // In sorted order: the fill's texts still there and the others, merged.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view *;
        using reference = std::string_view;

        const_iterator() = default;
        reference operator*() const { return fromBase() ? set_->BaseText(base_) : std::string_view(*extra_); }
        const_iterator &operator++();
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator &other) const {
            return base_ == other.base_ && extra_ == other.extra_;
        }

    private:
        friend class MemberSet;
        using Extra = std::set<std::string, std::less<>>::const_iterator;
        const_iterator(const MemberSet *set, std::size_t base, Extra extra) : set_(set), base_(base), extra_(extra) {
            skipGone();
        }
        bool fromBase() const;
        void skipGone();

        const MemberSet *set_ = nullptr;
        std::size_t base_ = 0;
        Extra extra_{};
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0, extra_.begin()}; }
    const_iterator end() const { return {this, base_.size(), extra_.end()}; }

private:
    // A fill's text: the sixteen bytes past the prefix every fill text shares, packed as two
    // numbers (most comparisons are two integer compares), and where the text lies in chars_.
    struct Entry {
        std::uint64_t high = 0, low = 0;
        std::uint32_t at = 0, size = 0;
    };
    std::string_view BaseText(std::size_t i) const { return {chars_.data() + base_[i].at, base_[i].size}; }
    // The fill's position of a text, or npos.
    std::size_t InBase(std::string_view text) const;

    std::string chars_;          // the fill's texts, in sorted order
    std::vector<Entry> base_;    // sorted, no repeats
    std::size_t shared_ = 0;     // bytes every fill text begins with
    std::vector<char> gone_;     // per base text: removed since the fill
    std::size_t live_ = 0;       // base texts not gone
    std::set<std::string, std::less<>> extra_; // never holds a base text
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
    static std::vector<ui::ControlDef> ResourceControls(const char *membersCaption, const char *availableCaption);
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
    void AddAvailable(const TextRun &texts) { available_.AddAll(texts); }
    void AddLoadedMember(const StringTrio &point);
    // The same for a run of rows, shown in one insertion (a repeat shows once, where it came first).
    void AddLoadedMembers(const std::vector<StringTrio> &points);
    void AddLoadedMembers(std::vector<std::string> &&texts);
    void AddLoadedMembers(const TextRun &texts);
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
