/*
 * Describes the output point dialog as a list of control definitions and registers it with the
 * dialog system. The ids are those of OutputPointEdit::Control and of the page lists in the output
 * form, so the three have to change together. RegisterOutputResources may be called repeatedly;
 * the work is done once.
 */
#include "hardware/outputs/output_resources.h"

#include "dbshell/shell/config_resources.h"
#include "hardware/inputs/input_resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// One state's box: its message, graphic and script.
void stateBox(std::vector<ui::ControlDef> &c, int box, const char *caption, const int ids[6]) {
    // ids holds three pairs in the order message, graphic, script, each pair being a label
    // followed by its control. The EndGroup entry at the end closes the box opened here.
    c.push_back({box, ControlKind::GroupBox, caption});
    c.push_back({ids[0], ControlKind::Label, "Message:"});
    c.push_back({ids[1], ControlKind::Edit, "", ui::StyleNone, 30, 160});
    c.push_back({ids[2], ControlKind::Label, "Graphic:"});
    c.push_back({ids[3], ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    c.push_back({ids[4], ControlKind::Label, "Script:"});
    c.push_back({ids[5], ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    c.push_back({IdNone, ControlKind::EndGroup});
}

ui::DialogResource outputEditor() {
    // The number and pulse lists are left unsorted, unlike the name lists. Sorted as text, "10"
    // would come before "2", and the point's own number would not stay first when editing. The
    // TabControl entry opens a section that the EndTabs entry below closes.
    std::vector<ui::ControlDef> c = {
        {106, ControlKind::Label, "Output Name:"},
        {105, ControlKind::Edit, "", ui::StyleNone, 30},
        {114, ControlKind::Label, "Number:"},
        {113, ControlKind::DropDownList, "", ui::StyleNone, 3},
        {109, ControlKind::Label, "Network:"},
        {107, ControlKind::Text, "", ui::StyleBeside},
        {101, ControlKind::Label, "APM:"},
        {100, ControlKind::Text, "", ui::StyleBeside},
        {149, ControlKind::TabControl},
        {118, ControlKind::Label, "Active Schedule:"},
        {117, ControlKind::DropDownList, "", ui::StyleSorted, 30, 160},
        {112, ControlKind::Label, "Commanded Pulse Length :"},
        {111, ControlKind::DropDownList, "", ui::StyleNone, 3, 160},
        {102, ControlKind::CheckBox, "DIP switch Interloc&ked"},
        {104, ControlKind::PushButton, "Interlock To Input Points...", ui::StyleBeside},
        {116, ControlKind::GroupBox, "Status"},
        {115, ControlKind::CheckBox, "S&hunted"},
        {103, ControlKind::CheckBox, "&Disabled"},
        {IdNone, ControlKind::EndGroup},
    };
    // For the open state 133 labels the message edit 132, 131 the graphic list 130, and 137 the
    // script list 138.
    static const int open[6] = {133, 132, 131, 130, 137, 138};
    static const int closed[6] = {122, 121, 120, 119, 126, 127};
    stateBox(c, 136, "Open", open);
    stateBox(c, 125, "Closed", closed);
    c.push_back({129, ControlKind::Label, "Co&mmanded Response:"});
    c.push_back({128, ControlKind::DropDownList, "", ui::StyleSorted, 30, 160});
    c.push_back({IdNone, ControlKind::EndTabs});
    // These buttons follow EndTabs, so they lie outside the pages.
    c.push_back({ui::IdOk, ControlKind::DefaultButton, "&OK"});
    c.push_back({ui::IdCancel, ControlKind::PushButton, "&Cancel"});
    c.push_back({9, ControlKind::PushButton, "&Help"});
    return {kOutputEditDialog, "Output Point Configuration", c};
}

} // namespace

void RegisterOutputResources() {
    static std::once_flag once;
    // Other threads calling at the same time wait until the first call has finished. If it throws,
    // the next call tries again.
    std::call_once(once, [] {
        RegisterConfigResources();
        RegisterInputResources(); // the interlock editor
        ui::registerDialogResource(outputEditor());
    });
}

} // namespace orvessa
