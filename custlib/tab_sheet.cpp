/*
 * Switches the pages of a tab control by showing and hiding ordinary controls of one dialog. Each
 * page keeps a record of flags per control id; ShowPage measures the page area when needed, then
 * has the pages combine their flags with the selected tab and hand the result back to the sheet,
 * which applies it to the control and its labels. Adding a page or a control makes the next
 * ShowPage measure again.
 */
#include "custlib/tab_sheet.h"

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_layout.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>

namespace orvessa {

namespace {

// Forgets every size a layout of the tree remembers, as a layout pass would.
void invalidateTree(QLayoutItem *item) {
    item->invalidate();
    // A widget's item does not report the layout inside that widget, so it is reached through the
    // widget itself. Without this step nested containers would answer with sizes remembered from
    // the page measured before.
    if (QWidget *w = item->widget()) {
        if (QLayout *own = w->layout())
            invalidateTree(own);
        w->updateGeometry();
    }
    if (QLayout *layout = item->layout())
        for (int i = 0; QLayoutItem *child = layout->itemAt(i); ++i)
            invalidateTree(child);
}

// The size the area's layout asks for now, after controls were shown or hidden in it.
QSize freshSizeHint(QWidget *area) {
    invalidateTree(area->layout());
    return area->layout()->totalSizeHint();
}

} // namespace

// ---- TTabPage ----

TTabPage::TTabPage(TTabSheet &sheet, int pageNumber, int tabIndex, bool manageEnabling)
    : sheet_(&sheet), pageNumber_(pageNumber), tabIndex_(tabIndex), manageEnabling_(manageEnabling) {}

bool TTabPage::AddControl(const TTabPageControl &control) {
    // Ids are not checked for duplicates; find answers the first record with an id.
    controls_.push_back(control);
    return true;
}

TTabPageControl *TTabPage::find(int id) {
    // Records compare by id alone, so the two true flags of the probe play no part.
    auto it = std::find(controls_.begin(), controls_.end(), TTabPageControl{true, true, id});
    return it == controls_.end() ? nullptr : &*it;
}

void TTabPage::Show(int selectedTab) {
    const TTabSheet::LabelsHeld labels(*sheet_);
    const bool selected = tabIndex_ == selectedTab;
    for (const TTabPageControl &c : controls_) {
        sheet_->SetControlVisible(c.id, c.visible && selected);
        // A page that does not manage enabling leaves the enabled state alone when tabs change.
        if (manageEnabling_)
            sheet_->SetControlEnabled(c.id, c.enabled && selected);
    }
}

void TTabPage::Show() { Show(sheet_->currentIndex()); }

void TTabPage::Refresh() {
    const TTabSheet::LabelsHeld labels(*sheet_);
    for (const TTabPageControl &c : controls_) {
        sheet_->SetControlVisible(c.id, c.visible);
        if (manageEnabling_)
            sheet_->SetControlEnabled(c.id, c.enabled);
    }
}

bool TTabPage::ShowControl(int id, bool visible) {
    TTabPageControl *c = find(id);
    if (!c)
        return false;
    // The wish is stored even while another tab is selected. With tab 0 selected, showing a
    // control of tab 1 stores true but keeps it hidden; Show(1) later makes it visible.
    c->visible = visible;
    sheet_->SetControlVisible(id, visible && tabIndex_ == sheet_->currentIndex());
    return true;
}

bool TTabPage::EnableControl(int id, bool enabled) {
    TTabPageControl *c = find(id);
    if (!c)
        return false;
    c->enabled = enabled;
    sheet_->SetControlEnabled(id, enabled && tabIndex_ == sheet_->currentIndex());
    return true;
}

// ---- TTabSheet ----

TTabSheet::TTabSheet(ui::Dialog *parent, int resourceId) : dialog_(parent) {
    setDrawBase(false);
    setExpanding(false);
    // The area is found through the control that holds the id now, so this comes before the sheet
    // takes that control's place.
    pageArea_ = ui::tabPageArea(parent->control(resourceId));
    parent->adoptControl(resourceId, this);
}

int TTabSheet::AddPage(const QString &title, int pageNumber, bool withTab) {
    int index = NoTab;
    if (withTab) {
        // Adding the first tab selects it; that is no selection change of the user's.
        const QSignalBlocker quiet(this);
        index = addTab(title);
        // A refused tab leaves no page behind, so later calls with this page number find nothing.
        if (index < 0)
            return index;
    }
    // The page copies the enabling rule as it stands now; changing it on the sheet later does not
    // reach this page. Growing the vector can also move the pages, so a pointer from findPage must
    // not be kept across this call.
    pages_.emplace_back(*this, pageNumber, index, manageEnabling_);
    pageAreaFitted_ = false;
    return index;
}

TTabPage *TTabSheet::findPage(int pageNumber) {
    for (TTabPage &page : pages_)
        if (page.GetPageNumber() == pageNumber)
            return &page;
    return nullptr;
}

bool TTabSheet::AddControl(int pageNumber, int controlId, bool visible, bool enabled) {
    return AddPageControl(pageNumber, TTabPageControl{visible, enabled, controlId});
}

bool TTabSheet::AddPageControl(int pageNumber, const TTabPageControl &control) {
    TTabPage *page = findPage(pageNumber);
    if (!page)
        return false;
    pageAreaFitted_ = false;
    return page->AddControl(control);
}

void TTabSheet::ShowPage(int selectedTab) {
    const LabelsHeld labels(*this);
    // Taken before anything is hidden, because hiding the focused control makes Qt move the focus
    // on. It is given back below only if the control ends up visible and enabled, and the QPointer
    // turns null if the control is deleted meanwhile.
    QPointer<QWidget> focus = QApplication::focusWidget();
    fitPageArea(selectedTab);
    for (TTabPage &page : pages_)
        page.Show(selectedTab);
    if (focus && focus->isVisible() && focus->isEnabled())
        focus->setFocus();
}

void TTabSheet::RefreshPages() {
    const LabelsHeld labels(*this);
    for (TTabPage &page : pages_)
        page.Refresh();
}

bool TTabSheet::ShowControl(int controlId, bool visible) {
    for (TTabPage &page : pages_)
        page.ShowControl(controlId, visible);
    // True even when no page lists the control, since the pages' own answers are not used.
    return true;
}

bool TTabSheet::EnableControl(int controlId, bool enabled) {
    for (TTabPage &page : pages_)
        page.EnableControl(controlId, enabled);
    return true;
}

QWidget *TTabSheet::Control(int controlId) const { return dialog_->control(controlId); }

namespace {

// A label with its own id can be listed on a page like any control, so it does not follow the
// field it names.
bool withoutId(const QLabel *label) { return !label->property(ui::ControlIdProperty).isValid(); }

} // namespace

// Only the outermost holder fills the map and clears it again. Under ShowPage, the holders in
// fitPageArea and TTabPage::Show find it filled and do nothing, at either end of their lives. The
// map is a snapshot: a label created or given a buddy while it is held is not seen.
TTabSheet::LabelsHeld::LabelsHeld(TTabSheet &sheet) : sheet_(sheet), outer_(!sheet.labelsHeld_) {
    if (!outer_)
        return;
    for (QLabel *label : sheet_.dialog_->findChildren<QLabel *>())
        if (label->buddy() && withoutId(label))
            sheet_.labels_.emplace(label->buddy(), label);
    sheet_.labelsHeld_ = true;
}

TTabSheet::LabelsHeld::~LabelsHeld() {
    if (!outer_)
        return;
    sheet_.labels_.clear();
    sheet_.labelsHeld_ = false;
}

// A label without an id of its own belongs to the field it names.
template <typename Apply> void TTabSheet::applyWithLabel(QWidget *control, Apply apply) {
    apply(control);
    if (labelsHeld_) {
        // Several labels may name the same control, hence a range rather than a single entry.
        const auto [from, to] = labels_.equal_range(control);
        for (auto it = from; it != to; ++it)
            apply(it->second);
        return;
    }
    for (QLabel *label : dialog_->findChildren<QLabel *>())
        if (label->buddy() == control && withoutId(label))
            apply(label);
}

void TTabSheet::SetControlVisible(int controlId, bool visible) {
    // An id the dialog does not know is passed over silently.
    if (QWidget *w = Control(controlId))
        applyWithLabel(w, [visible](QWidget *x) { x->setVisible(visible); });
}

void TTabSheet::SetControlEnabled(int controlId, bool enabled) {
    if (QWidget *w = Control(controlId))
        applyWithLabel(w, [enabled](QWidget *x) { x->setEnabled(enabled); });
}

// The page area is made as large as the largest page, so switching tabs never resizes the
// dialog. Each tab's page is laid out once to measure it, the selected tab's last: the controls
// are then shown and hidden as that page wants them already.
void TTabSheet::fitPageArea(int selectedTab) {
    if (!pageArea_ || !pageArea_->layout() || pageAreaFitted_)
        return;
    pageAreaFitted_ = true;
    const LabelsHeld labels(*this);
    std::vector<int> tabs;
    // Pages without a tab do not count towards the size. With tabs 0, 1 and 2 and tab 1 selected,
    // the order of measuring is 0, 2, 1.
    for (const TTabPage &page : pages_)
        if (page.TabIndex() != NoTab && page.TabIndex() != selectedTab)
            tabs.push_back(page.TabIndex());
    if (selectedTab != NoTab &&
        std::any_of(pages_.begin(), pages_.end(), [&](const TTabPage &p) { return p.TabIndex() == selectedTab; }))
        tabs.push_back(selectedTab);
    QSize largest;
    for (int shown : tabs) {
        for (const TTabPage &page : pages_)
            for (const TTabPageControl &c : page.Controls())
                SetControlVisible(c.id, c.visible && page.TabIndex() == shown);
        // Width and height grow separately: pages of 300 by 200 and 250 by 260 give an area of 300
        // by 260, which may match no single page.
        largest = largest.expandedTo(freshSizeHint(pageArea_));
    }
    pageArea_->setMinimumSize(largest);
}

} // namespace orvessa
