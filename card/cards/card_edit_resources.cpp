/*
 * Describes the card editor's dialog as a table of controls and hands it to the dialog registry
 * under number 700. Registration also brings in the card list resources, because the editor leads
 * on to a picker defined there. It runs once per program however often it is asked for, so a
 * dialog can call it just before it names its resource.
 */
#include "card/cards/card_edit_resources.h"

#include "card/cards/card_list_resources.h"
#include "platform/ui/dialog.h"

#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

// Name, number and PIN on top, the picture above the tab pages, the buttons below; a page's
// buttons sit beside its last control.
ui::DialogResource cardEditor() {
    // The order of the entries carries the structure: what follows a GroupBox belongs to it up to
    // the next EndGroup, and the tab pages run from TabControl to EndTabs. Those end markers take
    // IdNone because no code has to find them. The other numbers are the ids by which a dialog
    // looks up its controls, so they must match the code that uses them; the two "Misc/Badge Info
    // ..." buttons have separate ids, 118 and 119. An ampersand marks the access key, as R in
    // "Ca&rd Number".
    return {700,
            "Edit Card",
            {
                {121, ControlKind::Label, "&Name:"},
                {120, ControlKind::Edit, "", ui::StyleNone, 31, 180},
                {124, ControlKind::Label, "Ca&rd Number"},
                {123, ControlKind::Edit, "", ui::StyleNone, 31, 110},
                {126, ControlKind::Label, "PIN:"},
                {125, ControlKind::Text, "", ui::StyleBeside, 16, 60},
                {104, ControlKind::Placeholder, "Picture", ui::StyleFramed, 0, 120, 130},
                {133, ControlKind::TabControl},
                {127, ControlKind::GroupBox, "Status"},
                {128, ControlKind::RadioButton, "&Active"},
                {129, ControlKind::RadioButton, "InAc&tive"},
                {130, ControlKind::RadioButton, "&Expired"},
                {132, ControlKind::RadioButton, "&Suspended"},
                {131, ControlKind::RadioButton, "&Lost"},
                {IdNone, ControlKind::EndGroup},
                {101, ControlKind::GroupBox, "Special"},
                {102, ControlKind::CheckBox, "&Master"},
                {103, ControlKind::CheckBox, "Card Trac&king"},
                {100, ControlKind::CheckBox, "Overri&de Anti-Passback"},
                {118, ControlKind::PushButton, "Misc/Badge Info ...", ui::StyleBeside},
                {IdNone, ControlKind::EndGroup},
                {111, ControlKind::GroupBox, "Card Groups"},
                {110, ControlKind::ListBox, "", ui::StyleSorted, 31, 240, 90},
                {112, ControlKind::PushButton, "Change Card &Groups...", ui::StyleBeside},
                {IdNone, ControlKind::EndGroup},
                {113, ControlKind::GroupBox, "Limited Use Card"},
                {117, ControlKind::Label, "Acti&vation Date :"},
                {115, ControlKind::Edit, "", ui::StyleNone, 9, 100},
                {116, ControlKind::Label, "&Expiration Date :"},
                {114, ControlKind::Edit, "", ui::StyleNone, 9, 100},
                {IdNone, ControlKind::EndGroup},
                {134, ControlKind::Text, "", ui::StyleNone, 0, 260},
                {108, ControlKind::Label, "&Template"},
                {107, ControlKind::DropDownList, "", ui::StyleNone, 31, 160},
                {109, ControlKind::PushButton, "&Get Video", ui::StyleBeside},
                {106, ControlKind::PushButton, "&Print Badge", ui::StyleBeside},
                {119, ControlKind::PushButton, "Misc/Badge Info ...", ui::StyleBeside},
                {IdNone, ControlKind::EndTabs},
                {135, ControlKind::PushButton, "&Load"},
                {122, ControlKind::PushButton, "Ne&xt Card >>"},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

} // namespace

void RegisterCardEditResources() {
    static std::once_flag once;
    // Later calls return without registering again, and a call from another thread waits until the
    // first has finished. If the registration throws, the next call tries again.
    std::call_once(once, [] {
        RegisterCardListResources(); // the card-group picker 601
        ui::registerDialogResource(cardEditor());
    });
}

} // namespace orvessa
