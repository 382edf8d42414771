#pragma once
// Turns a dialog resource table into real widgets in a clean, automatic layout: a form of
// label/field rows (labels left, fields growing), group boxes as framed sections with their
// own rows, full-width rows for check boxes, texts and pictures, and the push buttons in one
// row at the bottom. The dialog gets a fixed size that fits its content, as dialogs do.
#include "platform/ui/dialog_resource.h"

#include <map>

class QWidget;

namespace orvessa::ui {

// Every created control carries this property with its id (ids < 0 are not addressable).
inline constexpr const char *ControlIdProperty = "orvessaControlId";
// A placeholder carries its resource style here, for the custom control that takes its place
// (a list view's selection and sorting).
inline constexpr const char *ControlStyleProperty = "orvessaControlStyle";
// The widget holding a row of controls side by side carries this property.
inline constexpr const char *BesideRowProperty = "orvessaBesideRow";

// The page area below a tab control built by the layout (nullptr for any other control).
QWidget *tabPageArea(const QWidget *tabControl);

// Builds the controls on the dialog widget; fills byId with the addressable ones.
void layOutDialog(QWidget *dialog, const DialogResource &resource, std::map<int, QWidget *> &byId);

// The widget for one control of a table, not yet placed or named (nullptr for a group box).
QWidget *makeControl(const ControlDef &desc);

} // namespace orvessa::ui
