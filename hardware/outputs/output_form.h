#pragma once
// The output point form of dialog 1406 apart from what an editor does with it: its controls,
// the pages "Output" and "Response" (which only show and hide) and the name lists. The output
// point editor and the output point default-settings dialog both show it.
class pxClass;

namespace orvessa {

class TNameEdit;
class TTabSheet;
namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

class OutputForm {
public:
    explicit OutputForm(ui::Dialog &dialog) : dialog_(dialog) {}

    // The controls of the form's own kinds; a tab change shows its page.
    void CreateControls();
    // Every control visible and enabled; on an elevator APM the controls outputs 1-4 cannot
    // use there (they serve the floors) stay hidden.
    void BuildTabs(bool elevator);
    void ShowPage();
    // The graphic and commanded-response lists from their tables, the script lists with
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
