#pragma once
// The preferences dialog's resource: the frame (the tab control with its page area, and the
// buttons) as a table, and each page's controls made from their table entries and laid out as
// one panel per page.
// Every control of every page is a control of the one dialog, addressed by its id.
#include "platform/ui/dialog_resource.h"

#include <array>
#include <vector>

class QWidget;

namespace orvessa {

namespace ui {
class Dialog;
}

const ui::DialogResource &PrefsFrameResource();

// Makes every control of the five pages, one panel per page laid over each other in the tab
// control's page area (the panel answers to FirstPagePanel + page - 1). Every control keeps
// its room when hidden, as a control of a dialog resource does, so the dialog keeps its size
// whatever page shows. pageIds receives the ids of each page's controls, its panel first.
// Answers the widget holding the panels.
QWidget *BuildPrefsPanels(ui::Dialog &dialog, std::array<std::vector<int>, 5> &pageIds);

// Once every control is made (the kit's own controls take their places): sizes of the short
// fields, and every control of the tab area keeps its room when hidden.
void FinishPrefsPanels(ui::Dialog &dialog, QWidget *area);

} // namespace orvessa
