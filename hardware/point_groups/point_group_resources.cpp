/*
 * Supplies what the point group editor needs before it can be opened: the captions of its lists
 * and the layout of its dialog. The layout is assembled in code from the editor's own control ids
 * and the shared list controls, so the dialog and the class cannot drift apart on ids. The
 * registering function may be called before each opening, because the work is done on the first
 * successful call.
 */
#include "hardware/point_groups/point_group_resources.h"

#include "dbshell/shell/config_resources.h"
#include "hardware/point_groups/member_lists.h"
#include "hardware/point_groups/point_group_edit.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

// Captions come in pairs, the group's own list first and the available list second, with a
// different shortcut letter in each.
constexpr res::StringEntry kCaptions[] = {
    {3508, "Doors in this &Group"},  {3509, "Doors Avai&lable"},
    {3510, "Points in this &Group"}, {3511, "Input Points Avai&lable"},
    {3512, "Points in this &Group"}, {3513, "Output Points Avai&lable"},
    {3514, "&Floors in this Group"}, {3515, "F&loors Available"},
};

ui::DialogResource pointGroupEditor() {
    std::vector<ui::ControlDef> controls{
        {ui::IdNone, ui::ControlKind::Label, "Group &Name:"},
        {PointGroupEdit::NameId, ui::ControlKind::Edit, "", ui::StyleNone, PointGroupEdit::NameLength, 220},
    };
    for (const ui::ControlDef &c : PointMemberLists::ResourceControls("Points in this &Group", "Points Avai&lable"))
        controls.push_back(c);
    controls.push_back({ui::IdOk, ui::ControlKind::DefaultButton, "&OK"});
    controls.push_back({ui::IdCancel, ui::ControlKind::PushButton, "&Cancel"});
    controls.push_back({EditDialog::HelpId, ui::ControlKind::PushButton, "&Help"});
    return {PointGroupEdit::ResourceId, "Point Group Configuration", controls};
}

} // namespace

void RegisterPointGroupResources() {
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        RegisterConfigResources();
        res::registerStrings(kCaptions);
        ui::registerDialogResource(pointGroupEditor());
    });
}

} // namespace orvessa
