/*
 * Shows the controls of the selected tab's page and hides and disables those of other pages. Each
 * page keeps its controls' own flags, and a widget's state is its flag combined with whether its
 * page is selected. Pages must be added before their controls, and ShowPage then applies the
 * stored flags.
 */
#include "custlib/prefs/interim_tab_sheet.h"

#include "platform/ui/dialog.h"

namespace orvessa {

InterimTabSheet::InterimTabSheet(ui::Dialog *parent, int resourceId) : dialog_(parent) {
    setExpanding(false);
    parent->adoptControl(resourceId, this);
}

int InterimTabSheet::AddPage(const char *title, int pageNumber, bool withTab) {
    // A page without a tab is filed under NoTab, so selecting a real tab such as 0 hides it.
    const int index = withTab ? addTab(QString::fromUtf8(title)) : NoTab;
    if (index < 0)
        return index;
    pages_.push_back({pageNumber, index, {}});
    return index;
}

// Only records the flags; the widget itself is untouched until they are applied. False means no
// page has that number.
bool InterimTabSheet::AddControl(int pageNumber, int controlId, bool visible, bool enabled) {
    for (Page &page : pages_)
        if (page.number == pageNumber) {
            page.controls.push_back({visible, enabled, controlId});
            return true;
        }
    return false;
}

QWidget *InterimTabSheet::controlById(int id) const { return dialog_->control(id); }

void InterimTabSheet::apply(const PageControl &c, bool onSelectedPage) const {
    // An id with no widget in the dialog is skipped.
    if (QWidget *w = controlById(c.id)) {
        w->setVisible(c.visible && onSelectedPage);
        w->setEnabled(c.enabled && onSelectedPage);
    }
}

void InterimTabSheet::ShowPage(int selectedTab) {
    for (const Page &page : pages_)
        for (const PageControl &c : page.controls)
            apply(c, page.tabIndex == selectedTab);
}

void InterimTabSheet::RefreshPages() {
    for (const Page &page : pages_)
        for (const PageControl &c : page.controls)
            apply(c, true);
}

bool InterimTabSheet::ShowControl(int controlId, bool visible) {
    for (Page &page : pages_)
        for (PageControl &c : page.controls)
            if (c.id == controlId) {
                // The flag is stored even while the page is hidden, so a later ShowPage brings the
                // control up in the state set here.
                c.visible = visible;
                if (QWidget *w = controlById(c.id))
                    w->setVisible(visible && page.tabIndex == currentIndex());
            }
    return true;
}

bool InterimTabSheet::EnableControl(int controlId, bool enabled) {
    for (Page &page : pages_)
        for (PageControl &c : page.controls)
            if (c.id == controlId) {
                c.enabled = enabled;
                if (QWidget *w = controlById(c.id))
                    w->setEnabled(enabled && page.tabIndex == currentIndex());
            }
    return true;
}

} // namespace orvessa
