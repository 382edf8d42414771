/*
 * Keeps a group editor's two point lists, members and available, in step with the sets of texts
 * behind them. Loading puts the members into loaded_ and the member list, DropLoadedFromAvailable
 * takes them out of available_, and ShowAvailable then shows what is left, so these run in that
 * order. After that AddMember and RemoveMember move one line at a time and note the move in added_
 * or removedSet_. The sets are MemberSets: a large first fill is sorted into one compact buffer,
 * and later changes are kept as marks on it or in a small ordered set beside it.
 * CreateMemberControls must come before anything that touches the lists.
 */
#include "hardware/point_groups/member_lists.h"

#include "custlib/drawable_button.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <utility>

namespace orvessa {

namespace {

constexpr int ListWidth = 330, ListHeight = 220, ArrowWidth = 34, ArrowHeight = 28;

// An arrow button: the second click of a double click is a double-click notification (code
// 5), not a second click, as an owner-drawn push button reports it.
class ArrowButton : public TDrawableButton {
public:
    ArrowButton(ui::Dialog &dialog, int id) : TDrawableButton(&dialog, id), dialog_(dialog), id_(id) {}

protected:
    // Handled here without calling the base class, whose default would treat the second press as
    // an ordinary one. A disabled button stays silent.
    void mouseDoubleClickEvent(QMouseEvent *event) override {
        event->accept();
        if (isEnabled())
            dialog_.notify(id_, ui::Notify::DoubleClicked);
    }

private:
    ui::Dialog &dialog_;
    int id_;
};

// An arrow pointing left (into the group) or right (out of it).
QPixmap arrowFace(bool left, bool pressed) {
    QPixmap px(ArrowWidth - 6, ArrowHeight - 6);
    px.fill(QColor(0xD4, 0xD0, 0xC8));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // A pressed face is the same arrow moved one pixel right and down. The face is 28 by 22, so
    // the left arrow at rest has its middle at 11, tip at 5, neck at 13 and back at 22; the right
    // one has its tip at 23, neck at 15 and back at 6.
    const qreal shift = pressed ? 1 : 0, mid = px.height() / 2.0 + shift;
    const qreal tip = left ? 5 + shift : px.width() - 5 + shift, back = left ? px.width() - 6 + shift : 6 + shift;
    const qreal neck = left ? tip + 8 : tip - 8;
    QPainterPath arrow;
    arrow.moveTo(tip, mid);
    arrow.lineTo(neck, mid - 7);
    arrow.lineTo(neck, mid - 3);
    arrow.lineTo(back, mid - 3);
    arrow.lineTo(back, mid + 3);
    arrow.lineTo(neck, mid + 3);
    arrow.lineTo(neck, mid + 7);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1F, 0x2A, 0x44), 1.2));
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.drawPath(arrow);
    return px;
}

} // namespace

void RegisterMemberListArtwork() {
    static std::once_flag once;
    std::call_once(once, [] {
        // For both buttons, id + 1000 is the face at rest and id + 3000 the pressed one. The
        // functions take left by value because they are called with no access to this loop's
        // variables.
        for (int id : {int(PointMemberLists::AddButtonId), int(PointMemberLists::RemoveButtonId)}) {
            const bool left = id == PointMemberLists::AddButtonId;
            ui::registerBitmap(id + 1000, [left] { return arrowFace(left, false); });
            ui::registerBitmap(id + 3000, [left] { return arrowFace(left, true); });
        }
    });
}

// ---- StringTrio ----

StringTrio::StringTrio(const std::string &network, const std::string &apm, const std::string &point)
    : nstring((network + Separator + apm + Separator + point).c_str()), network_(network), apm_(apm),
      point_(point) {}

// Splits at the first two separators. Text without a separator is all network, and with one
// separator the rest is the APM and the point stays empty. A third separator remains part of the
// point.
StringTrio::StringTrio(const std::string &text) : nstring(text.c_str()) {
    const std::size_t first = text.find(Separator);
    if (first == std::string::npos) {
        network_ = text;
        return;
    }
    network_ = text.substr(0, first);
    // The 3 here and below is the length of Separator, which must stay in step with it.
    const std::size_t from = first + 3, second = text.find(Separator, from);
    if (second == std::string::npos) {
        apm_ = text.substr(from);
        return;
    }
    apm_ = text.substr(from, second - from);
    point_ = text.substr(second + 3);
}

void StringTrio::GetParts(std::string &network, std::string &apm, std::string &point) const {
    network = network_;
    apm = apm_;
    point = point_;
}

// Gives the same text as the three-part constructor without building a StringTrio. The 6 reserved
// are two separators of three characters.
std::string StringTrio::Join(std::string_view network, std::string_view apm, std::string_view point) {
    std::string text;
    text.reserve(network.size() + apm.size() + point.size() + 6);
    text.append(network).append(Separator).append(apm).append(Separator).append(point);
    return text;
}

// The texts lie end to end in chars, and ends holds where each one stops, so a text begins where
// the one before it ended. The ends are 32-bit, which bounds the total length of a run.
void TextRun::AddPoint(std::string_view network, std::string_view apm, std::string_view point) {
    chars.append(network).append(StringTrio::Separator).append(apm).append(StringTrio::Separator).append(point);
    ends.push_back(static_cast<std::uint32_t>(chars.size()));
}

// ---- MemberSet ----

namespace {

// Eight bytes of a text from from on, the first the most significant; past the end, zeros.
std::uint64_t packed(std::string_view text, std::size_t from) {
    // "AB" from 0 gives 0x4142000000000000, so comparing two keys as numbers orders the texts by
    // their first eight bytes. The cast to unsigned char keeps bytes above 0x7F, as in UTF-8, in
    // the order string_view compares them. The zero fill can make different texts share a key, so
    // equal keys still need a comparison of the texts.
    std::uint64_t key = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return key;
}

// high and low are bytes 0-7 and 8-15 of a text past the shared prefix; index is its place in the
// run.
struct Keyed {
    std::uint64_t high, low;
    std::uint32_t index;
};

// By high, then low, keys of one value staying in their order: a byte at a time from the
// least significant, a byte every key shares passed over.
void sortByKeys(std::vector<Keyed> &keys) {
    const std::size_t n = keys.size();
    if (n < 2)
        return;
    // Passes 0-7 take the bytes of low from the least significant up and passes 8-15 those of
    // high, so pass 9 reads bits 8-15 of high.
    const auto byteOf = [](const Keyed &k, int pass) {
        return static_cast<std::size_t>((pass < 8 ? k.low >> (8 * pass) : k.high >> (8 * (pass - 8))) & 0xFF);
    };
    // One walk counts the bytes for all sixteen passes. Moving keys around does not change how
    // often a byte occurs, so the counts stay right after earlier passes.
    std::vector<std::array<std::uint32_t, 256>> counts(16);
    for (const Keyed &k : keys)
        for (int pass = 0; pass < 16; ++pass)
            ++counts[static_cast<std::size_t>(pass)][byteOf(k, pass)];
    std::vector<Keyed> spare(n);
    for (int pass = 0; pass < 16; ++pass) {
        auto &count = counts[static_cast<std::size_t>(pass)];
        // If the first key's byte accounts for all n keys, the pass would change nothing.
        if (count[byteOf(keys.front(), pass)] == n)
            continue;
        std::uint32_t at = 0;
        // Turns the counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (std::uint32_t &c : count) {
            const std::uint32_t here = c;
            c = at;
            at += here;
        }
        // Keys go out in the order they came in, so equal bytes keep the order of the earlier
        // passes. The whole sort depends on this.
        for (const Keyed &k : keys)
            spare[count[byteOf(k, pass)]++] = k;
        keys.swap(spare);
    }
}

} // namespace

// Finds the text's place in the sorted base, or npos. An entry marked as gone is found too, so
// callers must look at gone_ themselves.
std::size_t MemberSet::InBase(std::string_view text) const {
    // The empty test comes first because BaseText(0) needs an entry. A text that does not begin
    // with the shared prefix cannot be in the base.
    if (base_.empty() || text.size() < shared_ || text.substr(0, shared_) != BaseText(0).substr(0, shared_))
        return std::string::npos;
    const std::string_view rest = text.substr(shared_);
    const std::uint64_t high = packed(rest, 0), low = packed(rest, 8);
    // Compares in the order AddAll sorted by: high, low, then the full rest. The buffer is read
    // only where both keys tie.
    const auto at = std::lower_bound(base_.begin(), base_.end(), rest, [&](const Entry &e, std::string_view) {
        if (e.high != high)
            return e.high < high;
        if (e.low != low)
            return e.low < low;
        return std::string_view(chars_).substr(e.at + shared_, e.size - shared_) < rest;
    });
    // lower_bound gives the first entry not below the text, which may be a different text, so
    // equality is checked.
    if (at == base_.end() || at->high != high || at->low != low ||
        std::string_view(chars_).substr(at->at + shared_, at->size - shared_) != rest)
        return std::string::npos;
    return static_cast<std::size_t>(at - base_.begin());
}

// Returns true if the text was not in the set before. A base text that was removed is revived in
// its old place, and extra_ takes only texts the base lacks, so no text is ever in both.
bool MemberSet::Add(std::string_view text) {
    const std::size_t at = InBase(text);
    if (at == std::string::npos)
        return extra_.emplace(text).second;
    if (!gone_[at])
        return false;
    gone_[at] = 0;
    ++live_;
    return true;
}

bool MemberSet::Remove(std::string_view text) {
    const std::size_t at = InBase(text);
    if (at == std::string::npos) {
        const auto found = extra_.find(text);
        if (found == extra_.end())
            return false;
        extra_.erase(found);
        return true;
    }
    if (gone_[at])
        return false;
    // A base entry is only marked, since erasing it would shift the entries that gone_ and the
    // iterators address by position. live_ counts the unmarked ones.
    gone_[at] = 1;
    --live_;
    return true;
}

bool MemberSet::Has(std::string_view text) const {
    const std::size_t at = InBase(text);
    return at == std::string::npos ? extra_.find(text) != extra_.end() : !gone_[at];
}

void MemberSet::AddAll(std::vector<std::string> &&texts) {
    const TextRun run = TextRun::Of(texts);
    texts.clear();
    AddAll(run);
}

// On return first holds 1 for each text that entered the set and 0 for a repeat or one already
// there. A set that already has contents takes the texts one by one; only an empty one is filled
// by the sort below.
void MemberSet::AddAll(const TextRun &texts, std::vector<char> *first) {
    const std::size_t n = texts.Size();
    if (first)
        first->assign(n, 0);
    if (!base_.empty() || !extra_.empty()) {
        for (std::size_t i = 0; i < n; ++i) {
            const bool added = Add(texts.Text(i));
            if (first)
                (*first)[i] = added;
        }
        return;
    }
    // Sorted past the prefix all texts share (a fill's texts mostly begin alike) by their next
    // sixteen bytes packed as two numbers, and only where those tie by the rest; then copied
    // into one buffer in that order.
    std::size_t shared = n ? texts.Text(0).size() : 0;
    // Shortens the prefix text by text: "HQ/A1", "HQ/A2", "HQ/B" take shared from 5 to 4 to 3. At
    // 0 there is nothing left to shorten.
    for (std::size_t i = 1; i < n && shared > 0; ++i) {
        const std::string_view text = texts.Text(i), front = texts.Text(0);
        if (text.size() >= shared && text.compare(0, shared, front, 0, shared) == 0)
            continue; // the most often: the text shares all of it
        const std::size_t most = std::min(shared, text.size());
        shared = static_cast<std::size_t>(std::mismatch(text.begin(), text.begin() + most, front.begin()).first -
                                          text.begin());
    }
    const auto rest = [&](std::uint32_t i) { return texts.Text(i).substr(shared); };
    std::vector<Keyed> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view r = rest(static_cast<std::uint32_t>(i));
        order[i] = {packed(r, 0), packed(r, 8), static_cast<std::uint32_t>(i)};
    }
    sortByKeys(order);
    const auto sameKey = [](const Keyed &a, const Keyed &b) { return a.high == b.high && a.low == b.low; };
    // Each round takes one stretch, from up to to, of entries with equal keys.
    for (std::size_t from = 0, to = 0; from < n; from = to) {
        for (to = from + 1; to < n && sameKey(order[to], order[from]);)
            ++to;
        if (to - from > 1) // stable: of equal texts the first in the run stays first
            std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from),
                             order.begin() + static_cast<std::ptrdiff_t>(to),
                             [&](const Keyed &a, const Keyed &b) { return rest(a.index) < rest(b.index); });
    }
    // The run's total length is enough even without repeats, so the buffer does not grow while it
    // is filled.
    chars_.reserve(texts.chars.size());
    base_.reserve(n);
    // A repeat has the key of the text before it; only then are the rests compared.
    for (std::size_t i = 0; i < n; ++i) {
        // Equal texts are now neighbours with the earliest first. For "B", "A", "B" the order is
        // 1, 0, 2; the last is skipped and first becomes 1, 1, 0.
        const Keyed &at = order[i];
        if (i > 0 && sameKey(order[i - 1], at) && rest(order[i - 1].index) == rest(at.index))
            continue;
        const std::string_view text = texts.Text(at.index);
        base_.push_back({at.high, at.low, static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(text.size())});
        chars_.append(text);
        if (first)
            (*first)[at.index] = 1;
    }
    // The stored keys were made past this prefix, so InBase has to cut the same length off a text
    // before packing it.
    shared_ = shared;
    gone_.assign(base_.size(), 0);
    live_ = base_.size();
}

void MemberSet::Flush() {
    chars_.clear();
    base_.clear();
    shared_ = 0;
    gone_.clear();
    live_ = 0;
    extra_.clear();
}

// The iterator merges two ascending sequences and takes the smaller head. The two are never equal,
// because a text is in the base or in extra_ but not in both.
bool MemberSet::const_iterator::fromBase() const {
    return base_ < set_->base_.size() && (extra_ == set_->extra_.end() || set_->BaseText(base_) < *extra_);
}

// Keeps base_ on a live entry or at the end. Otherwise fromBase could offer a removed text.
void MemberSet::const_iterator::skipGone() {
    while (base_ < set_->base_.size() && set_->gone_[base_])
        ++base_;
}

MemberSet::const_iterator &MemberSet::const_iterator::operator++() {
    if (fromBase())
        ++base_;
    else
        ++extra_;
    skipGone();
    return *this;
}

// ---- PointMemberLists ----

PointMemberLists::PointMemberLists(pxClass *memberTable, pxClass *pointTable, const char *groupName)
    : GroupEdit(memberTable, pointTable, 0, 0, groupName) {}

PointMemberLists::~PointMemberLists() = default;

std::vector<ui::ControlDef> PointMemberLists::ResourceControls(const char *membersCaption,
                                                                 const char *availableCaption) {
    using ui::ControlKind;
    // The caption over the member list is as wide as the list and the arrows, so the second
    // caption sits over the second list.
    constexpr int firstCaptionWidth = ListWidth + 2 * ArrowWidth + 3 * 8;
    // The first caption is 330 + 2 * 34 + 3 * 8 = 422 wide. The placeholders keep room for the
    // lists and arrow buttons that CreateMemberControls makes under the same ids.
    return {
        {MembersCaptionId, ControlKind::Text, membersCaption, ui::StyleNone, 0, firstCaptionWidth},
        {AvailableCaptionId, ControlKind::Text, availableCaption, ui::StyleBeside},
        {MembersListId, ControlKind::Placeholder, "", ui::StyleNone, 0, ListWidth, ListHeight},
        {AddButtonId, ControlKind::Placeholder, "", ui::StyleBeside, 0, ArrowWidth, ArrowHeight},
        {RemoveButtonId, ControlKind::Placeholder, "", ui::StyleBeside, 0, ArrowWidth, ArrowHeight},
        {AvailableListId, ControlKind::Placeholder, "", ui::StyleBeside, 0, ListWidth, ListHeight},
    };
}

void PointMemberLists::CreateMemberControls(ui::Dialog &dialog, pxClass &pointTable, std::function<void(int)> add,
                                            std::function<void(int)> remove) {
    // The faces are registered before the buttons that show them are made.
    RegisterMemberListArtwork();
    dialog_ = &dialog;
    SetLists(new ListWindow(&dialog, AvailableListId, pointTable), new ListWindow(&dialog, MembersListId, pointTable));
    // The captions' mnemonics lead to their lists.
    if (auto *label = dialog.control<QLabel>(MembersCaptionId))
        label->setBuddy(membersList_);
    if (auto *label = dialog.control<QLabel>(AvailableCaptionId))
        label->setBuddy(availableList_);
    addButton_ = new ArrowButton(dialog, AddButtonId);
    removeButton_ = new ArrowButton(dialog, RemoveButtonId);
    addButton_->setToolTip(QStringLiteral("Add to the group"));
    removeButton_->setToolTip(QStringLiteral("Remove from the group"));
    // Single and double clicks reach the same handler, which is told by its argument which one it
    // was. The handlers are copied into the responses, so the caller need not keep them.
    dialog.respond(AddButtonId, ui::Notify::Clicked, [add] { add(Clicked); });
    dialog.respond(AddButtonId, ui::Notify::DoubleClicked, [add] { add(DoubleClicked); });
    dialog.respond(RemoveButtonId, ui::Notify::Clicked, [remove] { remove(Clicked); });
    dialog.respond(RemoveButtonId, ui::Notify::DoubleClicked, [remove] { remove(DoubleClicked); });
}

void PointMemberLists::SetupPointColumns() {
    for (ListWindow *list : {availableList_, membersList_}) {
        list->Create();
        list->SetSeparator(QStringLiteral("@"));
        int column = 0;
        for (const char *title : {"Network", "APM", "Point"})
            list->InsertColumn(column++, QString::fromLatin1(title), ColumnWidth);
        list->AutoSizeColumns(-1);
    }
}

void PointMemberLists::SetCaptions(const std::string &members, const std::string &available) {
    // Before CreateMemberControls there is no dialog, and the call does nothing.
    if (!dialog_)
        return;
    if (auto *label = dialog_->control<QLabel>(MembersCaptionId))
        label->setText(QString::fromStdString(members));
    if (auto *label = dialog_->control<QLabel>(AvailableCaptionId))
        label->setText(QString::fromStdString(available));
}

// All four sets are emptied together; a text left in added_ or removedSet_ would count as a change
// to the next group.
void PointMemberLists::Clear() {
    GroupEdit::Clear();
    added_.Flush();
    removedSet_.Flush();
    loaded_.Flush();
    available_.Flush();
}

// The set decides what is shown, so a repeated point gets a single line.
void PointMemberLists::AddLoadedMember(const StringTrio &point) {
    if (loaded_.Add(point.Text()))
        membersList_->AddString(QString::fromUtf8(point.Text()));
}

void PointMemberLists::AddLoadedMembers(const std::vector<StringTrio> &points) {
    TextRun texts;
    for (const StringTrio &point : points)
        texts.Add(point.Text());
    AddLoadedMembers(texts);
}

void PointMemberLists::AddLoadedMembers(std::vector<std::string> &&texts) {
    const TextRun run = TextRun::Of(texts);
    texts.clear();
    AddLoadedMembers(run);
}

// Into an empty set as one fill; a text shows where it came first, as one by one.
void PointMemberLists::AddLoadedMembers(const TextRun &texts) {
    // Marks the texts that are new to loaded_. The list receives those alone, in the order of the
    // run, and in one call.
    std::vector<char> first;
    loaded_.AddAll(texts, &first);
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(texts.Size()));
    for (std::size_t i = 0; i < texts.Size(); ++i)
        if (first[i])
            shown.append(QString::fromUtf8(texts.Text(i)));
    membersList_->AddStrings(std::move(shown));
}

// A point is offered as a member or as available, not as both. This changes the set but not the
// list, so it belongs before ShowAvailable.
void PointMemberLists::DropLoadedFromAvailable() {
    for (const std::string_view text : loaded_)
        available_.Remove(text);
}

void PointMemberLists::ShowAvailable() {
    QStringList texts;
    // Count sizes the list up front; the loop then reads the set in ascending order with removed
    // texts left out.
    texts.reserve(static_cast<qsizetype>(available_.Count()));
    for (const std::string_view text : available_)
        texts.append(QString::fromUtf8(text));
    availableList_->AddStrings(std::move(texts));
    availableList_->SetSelIndex(0);
}

void PointMemberLists::SelectFirstLines() {
    for (ListWindow *list : {availableList_, membersList_}) {
        if (list->GetCount() > 0)
            list->SetSelIndex(0);
        list->AutoSizeColumns(-1);
    }
}

// moreAllowed holds back adding only, so members can still be removed when it is false. The arrows
// are tested because they do not exist before CreateMemberControls.
void PointMemberLists::EnableArrows(bool moreAllowed) {
    if (addButton_)
        addButton_->setEnabled(moreAllowed && availableList_->GetCount() > 0);
    if (removeButton_)
        removeButton_->setEnabled(membersList_->GetCount() > 0);
}

namespace {

// A line that joins a list widens the columns its fields do not fit (a list that started
// empty has its columns only as wide as their titles).
void widenFor(TListBoxWind &list, const QString &text) {
    constexpr int margin = 8;
    const int blanks = list.CharWidths().Width(u"  ");
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        // Room for the field, two blanks and the margin: a field of 60 with blanks of 8 needs 76,
        // so a column of 70 grows to 76 and one of 80 stays. Columns are never narrowed here.
        const int needed = list.CharWidths().Width(list.FieldOf(text, column)) + blanks + margin;
        if (needed > list.columnWidth(column))
            list.setColumnWidth(column, needed);
    }
}

// After a line left the list: the line now at its place, or the last line.
void selectAtOrLast(TListBoxWind &list, int row) {
    const int count = list.GetCount();
    // With five lines left, row 2 stays 2 and row 5 becomes 4. An empty list gets no selection.
    if (count > 0)
        list.SetSelIndex(row < count ? row : count - 1);
}

std::string lineText(const TListBoxWind &list, int row) {
    return list.GetString(row).left(GroupEdit::RowTextLength + 1).toStdString();
}

} // namespace

// Moves the selected line to the members; without a selection nothing happens.
void PointMemberLists::AddMember() {
    const int row = availableList_->GetSelIndex();
    if (row < 0)
        return;
    // Read before the line is deleted, since afterwards the row number stands for another line.
    const std::string text = lineText(*availableList_, row);
    // The latest move wins, and a text is in at most one of added_ and removedSet_. A loaded
    // member taken out and put back therefore ends in added_.
    removedSet_.Remove(text);
    added_.Add(text);
    available_.Remove(text);
    availableList_->DeleteString(row);
    selectAtOrLast(*availableList_, row);
    const QString line = QString::fromStdString(text);
    // AddString returns the row where the line landed, and a negative one leaves the selection
    // alone.
    const int at = membersList_->AddString(line);
    widenFor(*membersList_, line);
    if (at >= 0)
        membersList_->SetSelIndex(at);
}

// The reverse of AddMember. The text goes into removedSet_ even if it was added in this session
// and never loaded.
void PointMemberLists::RemoveMember() {
    const int row = membersList_->GetSelIndex();
    if (row < 0)
        return;
    const std::string text = lineText(*membersList_, row);
    added_.Remove(text);
    removedSet_.Add(text);
    membersList_->DeleteString(row);
    selectAtOrLast(*membersList_, row);
    // If the point is already available, its line is there too, and a second one would be a
    // duplicate.
    if (available_.Add(text)) {
        const QString line = QString::fromStdString(text);
        const int at = availableList_->AddString(line);
        widenFor(*availableList_, line);
        if (at >= 0)
            availableList_->SetSelIndex(at);
    }
}

} // namespace orvessa
