#pragma once
// The input point form of dialog 1405 apart from what an editor does with it: its controls,
// the pages "Input" and "Responses" (which only show and hide), the state groups' captions and
// the name lists of both states. The input point editor and the input point default-settings
// dialog both show it.
class pxClass;

namespace orvessa {

class TNameEdit;
class TTabSheet;
namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

class InputForm {
public:
    explicit InputForm(ui::Dialog &dialog) : dialog_(dialog) {}

    // The controls of the form's own kinds; a tab change shows its page.
    void CreateControls();
    void BuildTabs();
    void ShowPage();
    // "Alarm" and "Normal" when [Database Prefs] "Input State Labels" is 1, else "Open" and
    // "Closed"; the keys and fields stay the same.
    void LabelStateGroups();
    // The response and graphic lists of both states from their tables, the script lists with
    // "<none>"; nothing selected.
    void FillNameLists(pxClass &responses, pxClass &graphics, pxClass &scripts);

    TNameEdit *NameEdit() const { return name_; }
    TTabSheet *Tabs() const { return tabs_; }
    ui::ComboBox *List(int id) const;

private:
    ui::Dialog &dialog_;
    TNameEdit *name_ = nullptr;
    TTabSheet *tabs_ = nullptr;
};

} // namespace orvessa
