/*
 * Describes the dialogs that the configuration programs share and registers them together with the
 * shared strings and artwork. Each builder returns a finished description by value, and the one
 * public function hands them all to the UI registry, once per process. The two list dialogs are
 * built from one set of controls, so a change to that set reaches both. Control ids are the link
 * to the code that opens a dialog and must change together with it.
 */
#include "dbshell/shell/config_resources.h"

#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

// Declared outside the unnamed namespace below, which would give them internal linkage and leave
// the calls without a definition.
void RegisterConfigStrings();
void RegisterConfigArtwork();

namespace {

using ui::ControlKind;

// The list dialogs: title and picture above the list, the four buttons below it.
std::vector<ui::ControlDef> listControls() {
    // The picture and the list are placeholders that reserve room for other widgets. "Edit", not
    // "OK", is the default button.
    return {
        {510, ControlKind::Text, "", ui::StyleNone, 0, 300},
        {512, ControlKind::Placeholder, "", ui::StyleBeside, 0, 40, 40},
        {500, ControlKind::Placeholder, "", ui::StyleNone, 0, 430, 230},
        {501, ControlKind::DefaultButton, "&Edit..."},
        {502, ControlKind::PushButton, "&New..."},
        {503, ControlKind::PushButton, "&Delete"},
        {ui::IdOk, ControlKind::PushButton, "&OK"},
    };
}

ui::DialogResource listDialog() { return {kListDialog, "", listControls()}; }

// The same with a network and an APM to choose and a figure of the selected row.
ui::DialogResource listDialogWithSelectors() {
    // The selectors go in first, so they come before the title and the list.
    std::vector<ui::ControlDef> controls{
        {ui::IdNone, ControlKind::Label, "Ne&twork"},
        {505, ControlKind::DropDownList, "", ui::StyleSorted, 31},
        {ui::IdNone, ControlKind::Label, "&APM"},
        {506, ControlKind::DropDownList, "", ui::StyleSorted, 31},
    };
    for (const ui::ControlDef &c : listControls()) {
        controls.push_back(c);
        // The address pair is slipped in right behind the list, giving 4 selectors, 7 shared
        // controls and these 2, 13 in all. If the list's id changes in the shared set, this test
        // must follow, or the pair is left out without any error.
        if (c.id == 500) {
            controls.push_back({190, ControlKind::Text, "Reader Address :"});
            controls.push_back({189, ControlKind::Text, "", ui::StyleBeside, 4, 60});
        }
    }
    return {kListDialogWithSelectors, "", controls};
}

ui::DialogResource cardDuplicateDialog() {
    // New and old values come in pairs: the new ones are edits, the old ones plain text that the
    // operator can compare but not change. Both sides of a pair have the same limit of 30.
    return {kCardDuplicateDialog,
            "Card Duplicate Record",
            {
                {ui::IdNone, ControlKind::Label, "New Name :"},
                {121, ControlKind::Edit, "", ui::StyleNone, 30},
                {ui::IdNone, ControlKind::Text, "Old Name :"},
                {104, ControlKind::Text, "", ui::StyleBeside, 30},
                {ui::IdNone, ControlKind::Label, "New Number :"},
                {404, ControlKind::Edit, "", ui::StyleNone, 30},
                {ui::IdNone, ControlKind::Text, "Old Number :"},
                {402, ControlKind::Text, "", ui::StyleBeside, 30},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

// The progress of a door-card update or a card deletion: the count text over the meter.
ui::DialogResource cardProgressDialog() {
    // There is no button here, so closing the dialog is up to the code that runs the work.
    return {710,
            "Updating Database...",
            {
                {228, ControlKind::Text, "", ui::StyleCentred, 0, 260, 60},
                {227, ControlKind::Placeholder, "", ui::StyleNone, 0, 260, 22},
            }};
}

// The card lists' search fields: the letter edits take one capital each.
ui::DialogResource searchDialog() {
    // The four sort orders stand between the group box and its end marker, which makes them one
    // choice and keeps the buttons below outside the box. The letters after "&" all differ within
    // this dialog; a new control needs one not yet taken.
    return {kSearchDialog,
            "Card Search Fields",
            {
                {ui::IdNone, ControlKind::Label, "&Name Pattern:"},
                {197, ControlKind::Edit, "", ui::StyleNone, 30, 220},
                {ui::IdNone, ControlKind::Label, "Name Range:  from"},
                {221, ControlKind::Edit, "", ui::StyleNone, 1, 32},
                {ui::IdNone, ControlKind::Label, "to", ui::StyleBeside},
                {223, ControlKind::Edit, "", ui::StyleBeside, 1, 32},
                {ui::IdNone, ControlKind::Label, "C&ard Range :"},
                {198, ControlKind::Edit, "", ui::StyleNone, 30, 220},
                {901, ControlKind::GroupBox, "Sort Order"},
                {218, ControlKind::RadioButton, "Na&me"},
                {216, ControlKind::RadioButton, "N&umber"},
                {224, ControlKind::RadioButton, "Nam&e and Number"},
                {222, ControlKind::RadioButton, "Num&ber and Name"},
                {ui::IdNone, ControlKind::EndGroup},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

} // namespace

void RegisterConfigResources() {
    static std::once_flag once;
    // Later calls do nothing, and a call made while the first is running waits for it. If a
    // registration throws, the flag stays unset and the next call starts again from the strings.
    std::call_once(once, [] {
        RegisterConfigStrings();
        RegisterConfigArtwork();
        ui::registerDialogResource(listDialog());
        ui::registerDialogResource(listDialogWithSelectors());
        ui::registerDialogResource(cardDuplicateDialog());
        ui::registerDialogResource(cardProgressDialog());
        ui::registerDialogResource(searchDialog());
    });
}

} // namespace orvessa
