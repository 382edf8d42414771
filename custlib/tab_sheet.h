#pragma once
// TTabSheet: a tab control of a dialog that switches pages without child dialogs. Every
// control of every page is an ordinary control of the one dialog; the sheet remembers which
// control belongs to which page, and showing a page shows (and enables) its controls and
// hides (and disables) all others. Controls switched off for good keep that state across
// page changes. A page added without a tab never shows its controls through ShowPage.
//
// The dialog calls ShowPage itself when the selected tab changes (its SelectionChanged
// response for the sheet's id).
#include <QTabBar>
#include <unordered_map>
#include <vector>

class QLabel;
class QWidget;

namespace orvessa {

namespace ui {
class Dialog;
}

class TTabSheet;

struct TTabPageControl {
    bool visible = true;
    bool enabled = true;
    int id = 0;
    // Records are the same control when their ids are.
    bool operator==(const TTabPageControl &other) const { return id == other.id; }
};

class TTabPage {
public:
    TTabPage(TTabSheet &sheet, int pageNumber, int tabIndex, bool manageEnabling);

    bool operator==(const TTabPage &other) const { return pageNumber_ == other.pageNumber_; }

    bool AddControl(const TTabPageControl &control);
    int GetPageNumber() const { return pageNumber_; }
    int TabIndex() const { return tabIndex_; }
    void SetManageEnabling(bool manage) { manageEnabling_ = manage; }
    const std::vector<TTabPageControl> &Controls() const { return controls_; }

    // Shows the controls when the page's tab is the selected one, hides them otherwise.
    void Show(int selectedTab);
    void Show();
    // Applies the stored flags alone, whatever tab is selected.
    void Refresh();
    // Store the flag (false when the page lacks the control) and apply it for the page's
    // tab being the selected one or not.
    bool ShowControl(int id, bool visible);
    bool EnableControl(int id, bool enabled);

private:
    TTabPageControl *find(int id);

    TTabSheet *sheet_;
    int pageNumber_;
    int tabIndex_;
    bool manageEnabling_;
    std::vector<TTabPageControl> controls_;
};

class TTabSheet : public QTabBar {
    Q_OBJECT
public:
    // Tab index of a page without a tab.
    static constexpr int NoTab = 1000;

    // Takes the place of the dialog's tab control with that id.
    TTabSheet(ui::Dialog *parent, int resourceId);

    // Set before pages are added: whether showing a page also enables and disables.
    void SetManageEnabling(bool manage) { manageEnabling_ = manage; }
    bool ManagesEnabling() const { return manageEnabling_; }

    // The tab's index (NoTab without a tab); a negative index when the tab was refused.
    int AddPage(const QString &title, int pageNumber, bool withTab);
    bool AddControl(int pageNumber, int controlId, bool visible, bool enabled);
    bool AddPageControl(int pageNumber, const TTabPageControl &control);

    void ShowPage(int selectedTab);
    void RefreshPages();
    bool ShowControl(int controlId, bool visible);
    bool EnableControl(int controlId, bool enabled);

    const std::vector<TTabPage> &Pages() const { return pages_; }

    // What the pages act on: the dialog's control with the id (nullptr when it has none).
    QWidget *Control(int controlId) const;
    // Shows or hides a control with its label; enables or disables them.
    void SetControlVisible(int controlId, bool visible);
    void SetControlEnabled(int controlId, bool enabled);

    // While one lives, the labels without an id are found by the controls they name from one
    // walk of the dialog, taken when it began: a page change shows and hides every control of
    // every page, and a walk for each would cost the square of the dialog's size.
    class LabelsHeld {
    public:
        explicit LabelsHeld(TTabSheet &sheet);
        ~LabelsHeld();
        LabelsHeld(const LabelsHeld &) = delete;
        LabelsHeld &operator=(const LabelsHeld &) = delete;

    private:
        TTabSheet &sheet_;
        bool outer_;
    };

private:
    TTabPage *findPage(int pageNumber);
    void fitPageArea(int selectedTab);
    template <typename Apply> void applyWithLabel(QWidget *control, Apply apply);

    ui::Dialog *dialog_;
    std::unordered_multimap<const QWidget *, QLabel *> labels_; // while labels are held
    bool labelsHeld_ = false;
    QWidget *pageArea_ = nullptr; // the framed area below the tabs, when the layout made one
    bool manageEnabling_ = true;
    bool pageAreaFitted_ = false;
    std::vector<TTabPage> pages_;
};

} // namespace orvessa
