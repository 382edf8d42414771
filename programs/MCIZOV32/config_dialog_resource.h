/*
 * Describes the configuration dialog as plain data: a name to refer to it by and a function that
 * builds the control list. The list is flat, so order carries the structure: a group box entry is
 * followed by its buttons, and one EndGroup entry comes after the last check box. Controls the
 * user can change have a number, while headings and the title text carry IdNone.
 */
#pragma once
// Dialog "ZOVCFG", "Sparvel MCI Setup": the stored settings, one group per value.
#include "platform/ui/dialog_resource.h"

namespace orvessa::mcizov {

inline constexpr const char *kConfigDialogName = "ZOVCFG";

// Returns a new description by value at each call, so a caller can change its copy without
// touching another's.
inline ui::DialogResource ConfigDialogResource() {
    using ui::ControlKind;
    using ui::IdNone;
    // The first radio button of a group goes without this style and the later ones carry it. It is
    // a bit value, so it can be joined with another style, as "Size video" does with
    // StyleDisabled.
    constexpr unsigned beside = ui::StyleBeside;
    // Numbers, not positions, identify the controls: Source uses 100 and 101 though it comes after
    // Type with 106 to 108, and 122 stands before 120. A control that is moved must keep its
    // number.
    return {0,
            "Sparvel MCI Setup",
            {{IdNone, ControlKind::Text, "Sparvel VGA MCI v3.00", ui::StyleCentred},
             {IdNone, ControlKind::GroupBox, "Standard"},
             {104, ControlKind::RadioButton, "NTSC"},
             {105, ControlKind::RadioButton, "PAL", beside},
             {IdNone, ControlKind::GroupBox, "Type"},
             {106, ControlKind::RadioButton, "Comp"},
             {107, ControlKind::RadioButton, "SVid", beside},
             {108, ControlKind::RadioButton, "RGB", beside},
             {IdNone, ControlKind::GroupBox, "Source"},
             {100, ControlKind::RadioButton, "Source 0"},
             {101, ControlKind::RadioButton, "Source 1", beside},
             {IdNone, ControlKind::GroupBox, "FlashType"},
             {160, ControlKind::RadioButton, "None"},
             {161, ControlKind::RadioButton, "Univ", beside},
             {162, ControlKind::RadioButton, "Auto", beside},
             {IdNone, ControlKind::GroupBox, "FlashDelay"},
             {130, ControlKind::RadioButton, "0"},
             {131, ControlKind::RadioButton, "1", beside},
             {132, ControlKind::RadioButton, "2", beside},
             {133, ControlKind::RadioButton, "3", beside},
             {134, ControlKind::RadioButton, "4", beside},
             {IdNone, ControlKind::GroupBox, "Grab Align"},
             {140, ControlKind::RadioButton, "Even"},
             {141, ControlKind::RadioButton, "Odd", beside},
             {142, ControlKind::RadioButton, "Any", beside},
             {IdNone, ControlKind::GroupBox, "Field Replication"},
             {150, ControlKind::RadioButton, "None"},
             {151, ControlKind::RadioButton, "Replicate", beside},
             {IdNone, ControlKind::GroupBox, "Video Control"},
             {110, ControlKind::CheckBox, "Freeze on overlap"},
             {111, ControlKind::CheckBox, "Clip on overlap", beside},
             {112, ControlKind::CheckBox, "Position video", ui::StyleDisabled},
             {113, ControlKind::CheckBox, "Size video", beside | ui::StyleDisabled},
             {114, ControlKind::CheckBox, "Keep aspect"},
             {115, ControlKind::CheckBox, "Adjust window", beside},
             {116, ControlKind::CheckBox, "Force paint"},
             {117, ControlKind::CheckBox, "Oversize video", beside},
             {118, ControlKind::CheckBox, "Repaint video"},
             {119, ControlKind::CheckBox, "Always on top", beside},
             {122, ControlKind::CheckBox, "Monitor messages"},
             {120, ControlKind::CheckBox, "Live deactivated win", beside},
             {121, ControlKind::CheckBox, "Live deactivated app"},
             {IdNone, ControlKind::EndGroup},
             {ui::IdOk, ControlKind::DefaultButton, "OK"},
             {ui::IdCancel, ControlKind::PushButton, "Cancel"}}};
}

} // namespace orvessa::mcizov
