#pragma once
// The preferences dialog's resource: the frame (the tab area and the buttons) as a table, and
// each page's controls made from their table entries and laid out as one panel per page.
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

// The tab area: the tab bar on top of a pane that holds the five page panels in one place.
// Every control keeps its room when hidden, as a control of a dialog resource does, so the
// dialog keeps its size whatever page shows.
struct PrefsPanels {
    QWidget *area = nullptr;
    std::array<QWidget *, 5> pages{};
};

// Makes every page control of the dialog; tabBar goes on top of the pane. pageIds receives
// the ids of each page's controls (pages in order), its panel first.
PrefsPanels BuildPrefsPanels(ui::Dialog &dialog, QWidget *tabBar, std::array<std::vector<int>, 5> &pageIds);

// Once every control is made (the kit's own controls take their places): sizes of the short
// fields, and every control of the tab area keeps its room when hidden.
void FinishPrefsPanels(ui::Dialog &dialog, QWidget *area);

} // namespace orvessa
