#pragma once
// The door form of dialog 1404 apart from what an editor does with it: its controls, the three
// tab pages (which only show and hide), the strike types and the point numbers that a door
// number gives. The door editor and the door default-settings dialog both show it.
#include <string>

namespace orvessa {

class TNameEdit;
class TTabSheet;
namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

class DoorForm {
public:
    static constexpr const char *StrikeTypes[] = {"Memory", "Non-Memory", "Fixed"};

    explicit DoorForm(ui::Dialog &dialog) : dialog_(dialog) {}

    // The controls of the form's own kinds; a tab change shows its page.
    void CreateControls();
    // Pages "Door", "Responses", "Scripts", every control visible and enabled.
    void BuildTabs();
    void ShowPage();
    void FillStrikeTypes();
    // 1 or 2 for the texts "1" and "2", else 0.
    static int DoorNumber(const std::string &text);
    // The strike, switch and egress displays of door "1" or "2" on an APM of that many doors;
    // false, the displays unchanged, for any other text.
    bool ShowPointNumbers(const std::string &number, int doorCount);

    TNameEdit *NameEdit() const { return name_; }
    TTabSheet *Tabs() const { return tabs_; }
    ui::ComboBox *List(int id) const;

private:
    ui::Dialog &dialog_;
    TNameEdit *name_ = nullptr;
    TTabSheet *tabs_ = nullptr;
};

} // namespace orvessa
