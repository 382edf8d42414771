#pragma once
// Dialog resources as tables: a dialog lists its controls (id, kind, text, style, text limit)
// and the layer lays them out itself (labels beside their fields, group boxes as sections,
// push buttons in one row at the bottom, the controls of tab pages on the area below the
// tabs, a control marked "beside" at the right of the one before it), so a new dialog is a
// table, not placed geometry.
#include <string>
#include <utility>
#include <vector>

namespace orvessa::ui {

// Control ids of the two standard buttons, and the id of controls nobody addresses.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdNone = -1;

enum class ControlKind {
    Label,         // static text; beside the field that follows it
    Text,          // static text on a row of its own (a value shown, a notice)
    Edit,
    PasswordEdit,  // characters shown masked
    MultiLineEdit,
    PushButton,
    DefaultButton,
    CheckBox,
    RadioButton,
    GroupBox,      // starts a section; the controls up to the next group box or EndGroup belong to it
    EndGroup,      // ends the current section (not a control)
    ListBox,
    ComboBox,      // drop-down with an editable text
    DropDownList,  // drop-down, choice only
    Separator,     // etched line
    Placeholder,   // an area a custom control takes over (a picture, a drawn control)
    Icon,          // a named icon resource
    TabControl,    // tabs over a page area; the controls up to EndTabs sit on that area (the
                   // dialog shows and hides them by page)
    EndTabs,       // ends the page area (not a control)
    ScrollBar,     // horizontal scroll bar (scroll_bar.h); a field, beside its label
    UpDown,        // up-down control with its number (up_down.h); a field, beside its label
};

enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleCentred = 0x1,     // text centred
    StyleReadOnly = 0x2,
    StyleSorted = 0x4,      // list and combo boxes keep their items sorted
    StyleMultiSelect = 0x8, // list box with several selections
    StyleDisabled = 0x10,
    StyleUpperCase = 0x20,  // edit converts what is typed to upper case
    StyleFramed = 0x40,     // placeholder or text drawn with a sunken frame
    StyleBeside = 0x80,     // on the row of the control before it, at its right (a value shown
                            // beside its scroll bar, the text of a radio button)
};

struct ControlDef {
    ControlDef(int id_, ControlKind kind_, std::string text_ = {}, unsigned style_ = StyleNone, int textLimit_ = 0,
                int width_ = 0, int height_ = 0)
        : id(id_), kind(kind_), text(std::move(text_)), style(style_), textLimit(textLimit_), width(width_),
          height(height_) {}

    int id = IdNone;
    ControlKind kind = ControlKind::Label;
    std::string text;       // label, caption, initial text, or resource name for an icon
    unsigned style = StyleNone;
    int textLimit = 0;      // characters an edit takes (0: no limit)
    int width = 0;          // minimum size in pixels (placeholders, lists); 0: natural size
    int height = 0;
};

struct DialogResource {
    int id = 0;
    std::string title;
    std::vector<ControlDef> controls;
};

// Resource tables by number, for code that opens a dialog by id. A program registers its
// own resources at start; a number registered twice keeps its first table.
void registerDialogResource(const DialogResource &resource);
const DialogResource *findDialogResource(int id);

} // namespace orvessa::ui
