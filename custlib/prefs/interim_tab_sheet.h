#pragma once
// A stand-in for the kit's tab sheet until it is merged: a tab bar that shows the controls of
// the selected tab's page and hides (and disables) the others, remembering each control's own
// visible and enabled flags across page changes. Same operations as the kit's sheet.
#include <QTabBar>
#include <vector>

namespace orvessa {

namespace ui {
class Dialog;
}

class InterimTabSheet : public QTabBar {
    Q_OBJECT
public:
    static constexpr int NoTab = 1000;

    InterimTabSheet(ui::Dialog *parent, int resourceId);

    int AddPage(const char *title, int pageNumber, bool withTab);
    bool AddControl(int pageNumber, int controlId, bool visible, bool enabled);
    void ShowPage(int selectedTab);
    void RefreshPages();
    bool ShowControl(int controlId, bool visible);
    bool EnableControl(int controlId, bool enabled);

private:
    struct PageControl {
        bool visible;
        bool enabled;
        int id;
    };
    struct Page {
        int number;
        int tabIndex;
        std::vector<PageControl> controls;
    };
    QWidget *controlById(int id) const;
    void apply(const PageControl &c, bool onSelectedPage) const;

    ui::Dialog *dialog_;
    std::vector<Page> pages_;
};

} // namespace orvessa
