#pragma once
// The event response form of dialog 606, apart from what an editor does with it: the name edit,
// the check boxes, the two priority lists and the graphic, instruction and script lists bound
// to their tables. The response editor and the default-settings dialog both show it.
//
// Priorities: the Initial list holds "Urgent", "High", "Medium", "Low", the Persistent list
// also "None". A list position p is stored as the digit p + 1, the Persistent "None" as "0".
#include "common/pxtables/pxtables.h"
#ifndef Q_MOC_RUN
#include "custlib/pxbox.h"
#endif

#include <string>

namespace orvessa {

class TNameEdit;
namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

// The tables the Responses command opens for the run of its list and editors.
struct ResponseTables {
    pxException responses;
    pxGraphic graphics;
    pxInstruction instructions;
    pxScript scripts;
};

// Section "Event Response" of the settings, as read (at most 29 characters a value).
struct ResponseDefaults {
    std::string name;
    bool log = false, history = false, alert = false, autoDisplay = false;
    std::string priority, persistent; // priority words
    std::string instructions, graphics, script;
};
ResponseDefaults ReadResponseDefaults();

class ResponseForm {
public:
    enum Control {
        NameId = 130, CctvId = 132, LogId = 133, HistoryId = 134, WhereUsedId = 135, ScriptId = 136,
        ToScriptsId = 137, AlertId = 142, InitialId = 150, PersistentId = 151, GraphicId = 207, InstructionId = 208,
        ToGraphicsId = 609, ToInstructionsId = 610, InitialLabelId = 611, PersistentLabelId = 612,
        AutoDisplayId = 617, CameraLabelId = 1001, CctvSetupId = 1002
    };
    static constexpr const char *NoScript = "<none>";
    static constexpr int NonePosition = 4;

    ResponseForm(ui::Dialog &dialog, ResponseTables &tables);

    // The controls of the form's own kinds; the CCTV controls hidden.
    void CreateControls();

    // The priority words into both lists.
    void FillPriorities();
    // The stored digits: Initial n is position n - 1 (0 "Urgent"), Persistent 0 is "None";
    // a position the list lacks is "Urgent".
    void SelectStoredPriorities(const std::string &priority, const std::string &persistent);
    // The first entries beginning with the words; none: "Urgent", and "None" for Persistent.
    void SelectPriorityWords(const std::string &priority, const std::string &persistent);
    // The Persistent list is never more urgent than the Initial one.
    void FollowInitialPriority();
    void ShowPriorityLists(bool shown);
    std::string PriorityDigit() const;
    std::string PersistentDigit() const;

    // The three name lists from their tables, the script list with "<none>".
    void FillCatalogs();
    void FillCatalog(int listId);
    // A stored name or default setting: the first entry beginning with it; an empty or unknown
    // name selects the first entry ("<none>" for scripts, so a script left on "<none>" and
    // kept as an empty value comes back as "<none>").
    void SelectStoredEntry(int listId, const std::string &stored);
    // The list's text after the table was changed elsewhere: the same text, or the fallback.
    void RefillCatalog(int listId, const std::string &kept);
    // The script list's text, empty for "<none>".
    std::string ScriptName() const;

    std::string Text(int id) const;
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Enable(int id, bool on);

    ui::Dialog &Dialog() const { return dialog_; }
    TpxBox<ui::ComboBox, StringList> *Catalog(int listId) const;
    ui::ComboBox *Initial() const { return initial_; }
    ui::ComboBox *Persistent() const { return persistent_; }

private:
    ui::Dialog &dialog_;
    ResponseTables &tables_;
    TNameEdit *name_ = nullptr;
    ui::ComboBox *initial_ = nullptr;
    ui::ComboBox *persistent_ = nullptr;
    TpxBox<ui::ComboBox, StringList> *graphics_ = nullptr;
    TpxBox<ui::ComboBox, StringList> *instructions_ = nullptr;
    TpxBox<ui::ComboBox, StringList> *scripts_ = nullptr;
};

} // namespace orvessa
