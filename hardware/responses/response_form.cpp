/*
 * Turns the fields of an event response into list positions and check marks on a dialog, and back
 * into the texts a row stores. CreateControls comes first, because the list pointers are null
 * until then; the lists are filled next, and only then can an entry be selected in them.
 * Priorities travel as digits that stand for list positions, while graphics, instructions and
 * scripts travel as names looked up in lists filled from the tables.
 */
#include "hardware/responses/response_form.h"

#include "custlib/filtered_edits.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/responses/response_resources.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <cctype>

namespace orvessa {

namespace {

constexpr int SectionString = 860;
constexpr int InitialCount = 4;
// One more than the 30 characters that the dialog resource gives these controls.
constexpr int NameLimit = 31, ListLimit = 31;

QString qs(const std::string &text) { return QString::fromStdString(text); }

// The leading digits as a number, 0 when there are none.
int leadingNumber(const std::string &text) {
    int n = 0;
    for (char c : text) {
        // The bound on n stops long digit strings before the int can overflow: "123456" ends as
        // 1234, which callers treat as out of range.
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 1000)
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// An empty text counts as no match without asking the list, so the caller goes to its fallback.
bool selectPrefix(ui::ComboBox &box, const std::string &text) {
    return !text.empty() && box.SetSelString(qs(text)) >= 0;
}

// A name list's choice when the one asked for is not there.
void selectFallback(ui::ComboBox &box, bool scripts) {
    box.SetSelIndex(scripts ? box.FindExactString(ResponseForm::NoScript) : 0);
}

} // namespace

ResponseDefaults ReadResponseDefaults() {
    const DefaultSettings ini(res::loadString(SectionString));
    pxException table;
    const auto key = [&](int field) { return FieldKey(table, field); };
    const auto read = [&](int field, const char *def) { return ini.Text(key(field), def); };
    const auto yes = [&](int field) { return ini.Yes(key(field), "N"); };
    using Row = pxExceptionRecord;
    ResponseDefaults d;
    d.name = read(Row::Index("Name"), "Name");
    d.log = yes(Row::Index("Log"));
    d.history = yes(Row::Index("History"));
    d.alert = yes(Row::Index("Alert"));
    d.autoDisplay = yes(Row::Index("Auto Display"));
    // A missing setting reads as "1", which begins none of the priority words, so
    // SelectPriorityWords would show "Urgent" for Initial and "None" for Persistent.
    d.priority = read(Row::Index("Priority"), "1");
    d.persistent = read(Row::Index("Persistent Priority"), "1");
    d.instructions = read(Row::Index("Instructions"), "Default Instruction");
    d.graphics = read(Row::Index("Graphics"), "Default Graphic");
    // The script's name is kept under the key of the "CCTV String" field.
    d.script = read(Row::Index("CCTV String"), "Default Script");
    return d;
}

ResponseForm::ResponseForm(ui::Dialog &dialog, ResponseTables &tables) : dialog_(dialog), tables_(tables) {}

void ResponseForm::CreateControls() {
    name_ = new TNameEdit(&dialog_, NameId, NameLimit);
    initial_ = new ui::ComboBox(&dialog_, InitialId);
    persistent_ = new ui::ComboBox(&dialog_, PersistentId);
    graphics_ = new TpxBox<ui::ComboBox, StringList>(&dialog_, GraphicId, ListLimit, tables_.graphics);
    instructions_ = new TpxBox<ui::ComboBox, StringList>(&dialog_, InstructionId, ListLimit, tables_.instructions);
    scripts_ = new TpxBox<ui::ComboBox, StringList>(&dialog_, ScriptId, ListLimit, tables_.scripts);
    // No step of the form ever shows the CCTV controls.
    for (int id : {CctvId, CameraLabelId, CctvSetupId})
        dialog_.showControl(id, false);
}

// ---- priorities ----

void ResponseForm::FillPriorities() {
    // Both lists take their words from the same first string, so equal positions mean equal
    // urgency; FollowInitialPriority compares positions on that ground.
    initial_->ClearList();
    persistent_->ClearList();
    for (int i = 0; i < kPriorityWordCount; ++i)
        persistent_->AddString(qs(res::loadString(kFirstPriorityString + i)));
    for (int i = 0; i < InitialCount; ++i)
        initial_->AddString(qs(res::loadString(kFirstPriorityString + i)));
}

// Initial "3" selects position 2, "Medium". For Persistent, "0" and an empty text both give
// "None", "5" reaches the same entry as position 4, and "7" falls back to "Urgent".
void ResponseForm::SelectStoredPriorities(const std::string &priority, const std::string &persistent) {
    const int initial = leadingNumber(priority);
    initial_->SetSelIndex(initial >= 1 && initial <= InitialCount ? initial - 1 : 0);
    const int lasting = leadingNumber(persistent);
    persistent_->SetSelIndex(lasting == 0 ? NonePosition : lasting <= kPriorityWordCount ? lasting - 1 : 0);
}

void ResponseForm::SelectPriorityWords(const std::string &priority, const std::string &persistent) {
    if (!selectPrefix(*initial_, priority))
        initial_->SetSelIndex(0);
    if (!selectPrefix(*persistent_, persistent))
        persistent_->SetSelIndex(NonePosition);
}

void ResponseForm::FollowInitialPriority() {
    const int initial = initial_->GetSelIndex(), lasting = persistent_->GetSelIndex();
    // A lower position is more urgent: with Initial on "Medium" (2) and Persistent on "High" (1),
    // Persistent moves to 2. "None" at 4 lies beyond the last Initial position, 3, so it is never
    // moved.
    if (initial >= 0 && lasting >= 0 && lasting < initial)
        persistent_->SetSelIndex(initial);
}

// The lists are hidden, but their labels stay visible and are only disabled.
void ResponseForm::ShowPriorityLists(bool shown) {
    dialog_.showControl(InitialId, shown);
    dialog_.showControl(PersistentId, shown);
    Enable(InitialLabelId, shown);
    Enable(PersistentLabelId, shown);
}

std::string ResponseForm::PriorityDigit() const { return std::to_string(initial_->GetSelIndex() + 1); }

std::string ResponseForm::PersistentDigit() const {
    const int at = persistent_->GetSelIndex();
    // Position 3, "Low", is written as "4". "None" must become "0" here, not the "5" that p + 1
    // would give.
    return at == NonePosition ? "0" : std::to_string(at + 1);
}

// ---- the name lists ----

TpxBox<ui::ComboBox, StringList> *ResponseForm::Catalog(int listId) const {
    // Null for other ids. The fill and select methods use the result unchecked, so they must be
    // called with one of these three.
    switch (listId) {
    case GraphicId: return graphics_;
    case InstructionId: return instructions_;
    case ScriptId: return scripts_;
    default: return nullptr;
    }
}

void ResponseForm::FillCatalogs() {
    for (int id : {InstructionId, GraphicId, ScriptId})
        FillCatalog(id);
}

void ResponseForm::FillCatalog(int listId) {
    auto *box = Catalog(listId);
    box->ClearList();
    box->FillAll();
    if (listId == ScriptId)
        box->AddString(NoScript);
}

void ResponseForm::SelectStoredEntry(int listId, const std::string &stored) {
    auto *box = Catalog(listId);
    if (!selectPrefix(*box, stored))
        selectFallback(*box, listId == ScriptId);
}

void ResponseForm::RefillCatalog(int listId, const std::string &kept) {
    FillCatalog(listId);
    auto *box = Catalog(listId);
    // An exact match here, unlike SelectStoredEntry: if "Lobby" was deleted meanwhile, the choice
    // must not slip to "Lobby East". The caller has to read the kept text before this call,
    // because filling clears the list.
    const int at = kept.empty() ? -1 : box->FindExactString(qs(kept));
    if (at >= 0)
        box->SetSelIndex(at);
    else
        selectFallback(*box, listId == ScriptId);
}

std::string ResponseForm::ScriptName() const {
    const std::string text = Text(ScriptId);
    return text == NoScript ? std::string() : text;
}

// ---- controls ----

std::string ResponseForm::Text(int id) const {
    // One reader serves edits and lists; list text is cut to 30 characters, and an id with no such
    // control gives an empty text.
    QWidget *w = dialog_.control(id);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text().toStdString();
    if (auto *box = qobject_cast<ui::ComboBox *>(w))
        return box->GetSelString().left(30).toStdString();
    return {};
}

// A control that is not there reads as unchecked.
bool ResponseForm::Checked(int id) const {
    const auto *box = dialog_.control<QCheckBox>(id);
    return box && box->isChecked();
}

void ResponseForm::Check(int id, bool on) {
    if (auto *box = dialog_.control<QCheckBox>(id))
        box->setChecked(on);
}

void ResponseForm::Enable(int id, bool on) {
    if (QWidget *w = dialog_.control(id))
        w->setEnabled(on);
}

} // namespace orvessa
