/*
 * Describes the dialogs as plain data: each function returns a dialog number, a title and a list
 * of controls, and RegisterZogDialogs hands the results to the UI layer. AddBarRow and AddButtons
 * append to a list that the caller owns, so the order of the calls is the order of the controls. A
 * GroupBox entry stays open until its EndGroup entry, and the two must be kept in pairs. The ids
 * are what other code has to find a control by, so changing one here means changing it there too.
 */
#pragma once
// ZOG's dialogs: Video Setup 102, Grab Setup 103, About 104, Print Scaling 120, Print Status 130,
// Configure 140 and the advanced Configure 141.
#include "platform/ui/dialog_resource.h"

namespace orvessa::zog {

using ui::ControlKind;
using ui::IdCancel;
using ui::IdNone;
using ui::IdOk;

// A scroll bar with its label before it and its value static beside it.
inline void AddBarRow(std::vector<ui::ControlDef> &controls, int labelId, const char *label, int bar, int value) {
    // Several rows pass IdNone, which cannot single out one label. Rows such as Saturation (1394)
    // or Hue (1393) give the label an id of its own, so that it can be addressed apart from its
    // bar.
    controls.emplace_back(labelId, ControlKind::Label, label);
    controls.emplace_back(bar, ControlKind::ScrollBar);
    controls.emplace_back(value, ControlKind::Text, "0", ui::StyleBeside, 0, 44);
}

// Call this after the dialog's other controls, since it appends to the end of the list.
inline void AddButtons(std::vector<ui::ControlDef> &controls, bool reset = true) {
    controls.emplace_back(IdOk, ControlKind::DefaultButton, "OK");
    controls.emplace_back(IdCancel, ControlKind::PushButton, "Cancel");
    if (reset)
        controls.emplace_back(1010, ControlKind::PushButton, "Reset");
}

inline ui::DialogResource VideoSetupResource() {
    std::vector<ui::ControlDef> c;
    // The scroll bar's id comes before the value's, and the numbers give no hint when the two are
    // swapped: Brightness has its bar at 1020 and its value at 1015, Auto Iris its bar at 1380 and
    // its value at 1381.
    AddBarRow(c, IdNone, "Brightness", 1020, 1015);
    AddBarRow(c, IdNone, "Contrast", 1021, 1016);
    AddBarRow(c, 1394, "Saturation", 1022, 1017);
    AddBarRow(c, 1393, "Hue", 1023, 1018);
    AddBarRow(c, 1392, "Sharpness", 1391, 1390);
    AddBarRow(c, 1388, "Auto Iris", 1380, 1381);
    // Each EndGroup closes its box, which keeps Standard and Input two separate sets of radio
    // buttons and leaves GreenSync outside both.
    c.insert(c.end(), {{IdNone, ControlKind::GroupBox, "Standard"},
                       {1028, ControlKind::RadioButton, "NTSC"},
                       {1029, ControlKind::RadioButton, "PAL", ui::StyleBeside},
                       {IdNone, ControlKind::EndGroup},
                       {IdNone, ControlKind::GroupBox, "Input"},
                       {1024, ControlKind::RadioButton, "RGB"},
                       {1025, ControlKind::RadioButton, "Composite", ui::StyleBeside},
                       {1026, ControlKind::RadioButton, "SVideo", ui::StyleBeside},
                       {1027, ControlKind::RadioButton, "Beta", ui::StyleBeside},
                       {IdNone, ControlKind::EndGroup},
                       {1030, ControlKind::CheckBox, "GreenSync"}});
    AddButtons(c);
    return {102, "Video Setup", c};
}

inline ui::DialogResource GrabSetupResource() {
    std::vector<ui::ControlDef> c;
    // Brightness, Contrast and Auto Iris appear in Video Setup as well, but with other ids (1000
    // here, 1020 there), so code written for one dialog's bars does not fit the other's.
    AddBarRow(c, IdNone, "Brightness", 1000, 1011);
    AddBarRow(c, IdNone, "Contrast", 1003, 1012);
    AddBarRow(c, IdNone, "Field Delay", 1004, 1013);
    AddBarRow(c, IdNone, "Line Delay", 1005, 1014);
    AddBarRow(c, 1389, "Auto Iris", 1385, 1386);
    c.insert(c.end(), {{IdNone, ControlKind::GroupBox, "Flash"},
                       {1006, ControlKind::RadioButton, "None"},
                       {1007, ControlKind::RadioButton, "Universal", ui::StyleBeside},
                       {1008, ControlKind::RadioButton, "AutoSync", ui::StyleBeside},
                       {1009, ControlKind::RadioButton, "Strobe", ui::StyleBeside},
                       {IdNone, ControlKind::EndGroup},
                       {IdNone, ControlKind::GroupBox, "Align"},
                       {1101, ControlKind::RadioButton, "Even"},
                       {1102, ControlKind::RadioButton, "Odd", ui::StyleBeside},
                       {1103, ControlKind::RadioButton, "Any", ui::StyleBeside},
                       {IdNone, ControlKind::EndGroup}});
    AddButtons(c);
    return {103, "Grab Setup", c};
}

inline ui::DialogResource ConfigureResource() {
    // List order makes the rows, not id order: every second box has StyleBeside and joins the one
    // before it, as 1374 joins 1372 and 1371 joins 1379. Inserting a single box shifts the pairs
    // after it.
    std::vector<ui::ControlDef> c{
        {1372, ControlKind::CheckBox, "Scale Video"}, {1374, ControlKind::CheckBox, "Keep Aspect", ui::StyleBeside},
        {1375, ControlKind::CheckBox, "Field Rep"},   {1376, ControlKind::CheckBox, "One Field", ui::StyleBeside},
        {1379, ControlKind::CheckBox, "Mono Comp"},   {1371, ControlKind::CheckBox, "Alt Sources", ui::StyleBeside},
    };
    AddBarRow(c, IdNone, "X Center", 1310, 1320);
    AddBarRow(c, IdNone, "Y Center", 1330, 1340);
    AddBarRow(c, IdNone, "JPEG Q", 1350, 1360);
    AddButtons(c);
    return {140, "Configure", c};
}

inline ui::DialogResource AdvancedConfigureResource() {
    // The drop-down gets no entries in this description.
    std::vector<ui::ControlDef> c{{IdNone, ControlKind::Label, "Serial Address"}, {1300, ControlKind::DropDownList}};
    AddBarRow(c, IdNone, "Series Delay", 1362, 1364);
    AddBarRow(c, IdNone, "LTE Max MS", 1400, 1405);
    // The Camera Type box carries an id (1414) where the other group boxes use IdNone, so the box
    // can be addressed as well as its four buttons.
    c.insert(c.end(), {{1345, ControlKind::CheckBox, "Remote Grab"},
                       {1377, ControlKind::CheckBox, "LTE Enable", ui::StyleBeside},
                       {1378, ControlKind::CheckBox, "SyncMode"},
                       {1410, ControlKind::CheckBox, "LiveMode", ui::StyleBeside},
                       {IdNone, ControlKind::GroupBox, "Series"},
                       {1366, ControlKind::RadioButton, "Series Off"},
                       {1367, ControlKind::RadioButton, "Timed Series", ui::StyleBeside},
                       {1368, ControlKind::RadioButton, "Manual Series", ui::StyleBeside},
                       {IdNone, ControlKind::EndGroup},
                       {1414, ControlKind::GroupBox, "Camera Type"},
                       {1415, ControlKind::RadioButton, "0"},
                       {1416, ControlKind::RadioButton, "1", ui::StyleBeside},
                       {1417, ControlKind::RadioButton, "2", ui::StyleBeside},
                       {1418, ControlKind::RadioButton, "3", ui::StyleBeside},
                       {IdNone, ControlKind::EndGroup}});
    AddButtons(c);
    // Dialog 140 has the same title; only the number tells the two apart.
    return {141, "Configure", c};
}

inline ui::DialogResource AboutResource() {
    return {104,
            "About",
            {{500, ControlKind::Text, "", ui::StyleCentred},
             {1200, ControlKind::Placeholder, "", ui::StyleFramed, 0, 316, 156},
             {IdOk, ControlKind::DefaultButton, "OK"}}};
}

// Each choice is a pair, a radio button and the Text beside it that holds the wording: 100 with
// 110, 101 with 111, 102 with 113. The third text breaks the sequence, so a text's id cannot be
// had by adding 10 to its button's.
inline ui::DialogResource PrintScalingResource() {
    return {120,
            "Print Scaling",
            {{100, ControlKind::RadioButton, ""},
             {110, ControlKind::Text, "No scaling", ui::StyleBeside},
             {101, ControlKind::RadioButton, ""},
             {111, ControlKind::Text, "Scale with aspect", ui::StyleBeside},
             {102, ControlKind::RadioButton, ""},
             {113, ControlKind::Text, "Fill the page", ui::StyleBeside},
             {IdOk, ControlKind::DefaultButton, "OK"},
             {IdCancel, ControlKind::PushButton, "Cancel"}}};
}

// There is no OK here, and Cancel is the default button instead. Id 113 also occurs in Print
// Scaling; ids have to differ only within one dialog.
inline ui::DialogResource PrintStatusResource() {
    return {130,
            "Print Status",
            {{113, ControlKind::Text, "PRINTER", ui::StyleCentred},
             {401, ControlKind::Text, "", ui::StyleCentred, 0, 280},
             {402, ControlKind::Text, "", ui::StyleCentred},
             {403, ControlKind::Text, "", ui::StyleCentred},
             {404, ControlKind::PushButton, ""},
             {IdCancel, ControlKind::DefaultButton, "Cancel"}}};
}

inline void RegisterZogDialogs() {
    // The braced list lives until the loop ends, so each reference holds during its call. A new
    // dialog has to be added to this list as well, or its number is not registered here.
    for (const ui::DialogResource &r : {VideoSetupResource(), GrabSetupResource(), AboutResource(),
                                        PrintScalingResource(), PrintStatusResource(), ConfigureResource(),
                                        AdvancedConfigureResource()})
        ui::registerDialogResource(r);
}

} // namespace orvessa::zog
