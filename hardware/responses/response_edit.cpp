/*
 * Edits one event response, from filling the form to writing the row. The name and four tick boxes
 * travel through the caller's buffer, while the lists and the CCTV box are set from base_, the
 * editor's own copy of the starting row. The button handlers keep dependent controls in line with
 * their tick boxes and open the catalogues. Validate guards the name, and WriteRecord lays the
 * form's values over a copy of base_ and inserts or replaces it.
 */
#include "hardware/responses/response_edit.h"

#include "common/strlist.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "dbshell/queue/related_tables.h"
#include "hardware/responses/cctv_setup.h"
#include "hardware/catalogs/file_list_setup.h"
#include "hardware/responses/response_resources.h"
#include "hardware/responses/response_uses.h"
#include "hardware/catalogs/script_setup.h"
#include "hardware/responses/test_event_service.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <algorithm>
#include <cstring>

namespace orvessa {

namespace {

using F = ResponseForm;

constexpr int TitleResponse = 30;
constexpr int MessageNoName = 861, MessageNameTaken = 862, MessageRenameInUse = 864;
constexpr const char *BuiltInNames[] = {"<Card Tracking>", "<Default>",   "<Logon>", "<Logoff>",
                                        "<Audit Trail>",   "<IOServer Terminated>", "<System>"};

// Ties the wait cursor to a scope, so it is restored on each way out, an exception included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Compares against a fixed list of exact names, unlike the list dialog, which treats any name in
// angle brackets as built in.
bool isBuiltIn(const std::string &name) {
    return std::any_of(std::begin(BuiltInNames), std::end(BuiltInNames),
                       [&](const char *builtIn) { return name == builtIn; });
}

const char *yesNo(bool on) { return on ? "Y" : "N"; }

} // namespace

ExceptionEdit::ExceptionEdit(QWidget *parent, int mode, ResponseTables &tables, const pxExceptionRecord &base,
                             ResponseEditBuffer &buffer)
    : CatalogEdit(parent, (RegisterResponseResources(), kResponseEditDialog), mode, tables.responses, TitleResponse,
                  HelpContext),
      tables_(tables), base_(base), form_(*this, tables) {
    // The bindings refer to the caller's buffer, which therefore has to outlive the editor. The
    // CCTV box is not bound; FillLists sets it from the row.
    transferBuffer().bind(F::NameId, buffer.name);
    transferBuffer().bind(F::LogId, buffer.log);
    transferBuffer().bind(F::HistoryId, buffer.history);
    transferBuffer().bind(F::AlertId, buffer.alert);
    transferBuffer().bind(F::AutoDisplayId, buffer.autoDisplay);
    respond(F::AlertId, ui::Notify::Clicked, [this] { CmAlert(); });
    respond(F::CctvId, ui::Notify::Clicked, [this] { CmCctv(); });
    respond(F::CctvSetupId, ui::Notify::Clicked, [this] { CmCctvSetup(); });
    respond(F::ToGraphicsId, ui::Notify::Clicked, [this] { CmToGraphics(); });
    respond(F::InitialId, ui::Notify::SelectionChanged, [this] { CmInitialPriority(); });
    respond(F::ToInstructionsId, ui::Notify::Clicked, [this] { CmToInstructions(); });
    respond(F::ToScriptsId, ui::Notify::Clicked, [this] { CmToScripts(); });
    respond(F::WhereUsedId, ui::Notify::Clicked, [this] { CmWhereUsed(); });
}

// The stations' test events are offered from the first response editor on.
void ExceptionEdit::SetupWindow() {
    CatalogEdit::SetupWindow();
    TestEventItem();
}

int ExceptionEdit::CreateControls() {
    form_.CreateControls();
    return 0;
}

// ---- opening ----

void ExceptionEdit::FillLists() {
    // Each list is filled before its stored entry is selected, since an entry has to be in the
    // list to be chosen.
    form_.FillPriorities();
    form_.SelectStoredPriorities(base_.Text("Priority"), base_.Text("Persistent Priority"));
    form_.FillCatalogs();
    form_.SelectStoredEntry(F::InstructionId, base_.Text("Instructions"));
    form_.SelectStoredEntry(F::GraphicId, base_.Text("Graphics"));
    form_.SelectStoredEntry(F::ScriptId, base_.Text("CCTV String"));
    // Priorities matter for alerts alone, so their lists are hidden when the Alert box is clear.
    if (!form_.Checked(F::AlertId))
        form_.ShowPriorityLists(false);
    // CCTV is offered when the ini setting is present and not 0; without the setting the default
    // of 0 switches it off. The tick box is then disabled and left unticked, even if the row says
    // "Y".
    const bool cctvOffered = ini::profileInt("Commander", "CCTV", 0) != 0;
    if (!cctvOffered)
        form_.Enable(F::CctvId, false);
    else if (std::strcmp(base_.Text("CCTV"), "Y") == 0)
        form_.Check(F::CctvId, true);
    // The setup button and camera label need both the ini setting and a ticked box.
    if (!cctvOffered || !form_.Checked(F::CctvId)) {
        form_.Enable(F::CctvSetupId, false);
        form_.Enable(F::CameraLabelId, false);
    }
}

int ExceptionEdit::ApplyViewMode() {
    // Doors and points refer to a response by name, so the name is locked for built-in responses
    // and while any network is in use. The other fields are not affected here.
    if (mode_ == ModeEdit && (isBuiltIn(base_.Text("Name")) || RelatedTables().IsAnyNetworkInUse()))
        form_.Enable(F::NameId, false);
    return EditDialog::ApplyViewMode();
}

void ExceptionEdit::LoadDefaults() {
    if (mode_ != ModeNew)
        return;
    const ResponseDefaults d = ReadResponseDefaults();
    SetText(F::NameId, d.name);
    form_.Check(F::LogId, d.log);
    form_.Check(F::HistoryId, d.history);
    form_.Check(F::AlertId, d.alert);
    // ShowPriorities reads the Alert box, so it must follow the line that sets it. It also selects
    // the priorities of base_, so the default priorities have to be applied after it or they would
    // be overwritten.
    ShowPriorities();
    form_.Check(F::AutoDisplayId, d.autoDisplay);
    form_.SelectPriorityWords(d.priority, d.persistent);
    form_.SelectStoredEntry(F::InstructionId, d.instructions);
    form_.SelectStoredEntry(F::GraphicId, d.graphics);
    form_.SelectStoredEntry(F::ScriptId, d.script);
}

// ---- the form's reactions ----

void ExceptionEdit::ShowPriorities() {
    const bool alert = form_.Checked(F::AlertId);
    form_.ShowPriorityLists(alert);
    // Ticking Alert again brings back the priorities of the starting row; a choice made before the
    // box was cleared is dropped.
    if (alert)
        form_.SelectStoredPriorities(base_.Text("Priority"), base_.Text("Persistent Priority"));
}

void ExceptionEdit::CmAlert() { ShowPriorities(); }

// The setup button is shown as well as enabled with the box; the camera label is just enabled or
// disabled.
void ExceptionEdit::CmCctv() {
    const bool on = form_.Checked(F::CctvId);
    showControl(F::CctvSetupId, on);
    form_.Enable(F::CctvSetupId, on);
    form_.Enable(F::CameraLabelId, on);
}

void ExceptionEdit::CmCctvSetup() {
    CCTVSetupDialog dialog(this, base_);
    dialog.execute();
}

void ExceptionEdit::CmInitialPriority() { form_.FollowInitialPriority(); }

template <class List, class Table> void ExceptionEdit::RunCatalog(int listId, Table &table) {
    // The entry is remembered before the catalogue opens, because refilling rebuilds the list and
    // the choice has to be put back.
    const std::string kept = form_.Text(listId);
    {
        // The inner block destroys the catalogue dialog before the list is refilled from the
        // table.
        List list(this, table);
        list.execute();
    }
    form_.RefillCatalog(listId, kept);
}

void ExceptionEdit::CmToGraphics() { RunCatalog<GraphicSetupDialog>(F::GraphicId, tables_.graphics); }
void ExceptionEdit::CmToInstructions() {
    RunCatalog<InstructionSetupDialog>(F::InstructionId, tables_.instructions);
}
void ExceptionEdit::CmToScripts() { RunCatalog<ScriptSetupDialog>(F::ScriptId, tables_.scripts); }

// ---- Where Used ----

void ExceptionEdit::CollectUses(const std::string &name, StringPairList &uses) {
    // Lasts until the search returns, so the report opens with the normal cursor.
    WaitCursor wait;
    CollectResponseUses(name, uses);
}

// A response not saved yet has no stored name for doors and points to use.
void ExceptionEdit::CmWhereUsed() {
    // The stored name is searched, not the text in the name field: after an unsaved change from A
    // to B, the uses are still recorded under A.
    const std::string name = base_.Text("Name");
    StringPairList uses;
    if (mode_ != ModeNew)
        CollectUses(name, uses);
    if (uses.IsEmpty()) {
        ui::messageBox(this, "This Response is not used by any items.", "Responses", ui::BoxOk);
        return;
    }
    TQueryListDialog report(this, &uses, "Response : " + name + "\nis used by these items.", "Where Used");
    report.execute();
}

// ---- saving ----

bool ExceptionEdit::Validate() {
    const std::string name = Text(F::NameId);
    if (name.empty())
        return Refuse(MessageNoName);
    const std::string stored = base_.Text("Name");
    // An unchanged name skips both checks below; the lookup would otherwise find the response's
    // own row and report the name as taken.
    const bool renamed = mode_ == ModeEdit && name != stored;
    if (mode_ == ModeNew || renamed) {
        pxExceptionRecord other;
        if (tables_.responses.FindWhere(other, {{pxExceptionRecord::Index("Name"), name}}))
            return Refuse(MessageNameTaken);
    }
    // Nothing here carries a new name into the doors and points that use the response, so a rename
    // is refused while the old name is in use.
    if (renamed && IsResponseInUse(stored))
        return Refuse(MessageRenameInUse);
    return true;
}

void ExceptionEdit::FormToRecord(pxExceptionRecord &row) const {
    // The name is cut to 30 characters before it goes into the row.
    row.SetText("Name", form_.Text(F::NameId).substr(0, 30));
    row.SetText("Log", yesNo(form_.Checked(F::LogId)));
    row.SetText("History", yesNo(form_.Checked(F::HistoryId)));
    row.SetText("Alert", yesNo(form_.Checked(F::AlertId)));
    row.SetText("Auto Display", yesNo(form_.Checked(F::AutoDisplayId)));
    row.SetText("CCTV", yesNo(form_.Checked(F::CctvId)));
    row.SetText("Priority", form_.PriorityDigit());
    row.SetText("Persistent Priority", form_.PersistentDigit());
    row.SetText("Instructions", form_.Text(F::InstructionId));
    row.SetText("Graphics", form_.Text(F::GraphicId));
    row.SetText("CCTV String", form_.ScriptName());
}

int ExceptionEdit::WriteRecord(int mode) {
    pxExceptionRecord oldRow = base_;
    // Starting from base_ keeps the columns the form does not set, so they are written back with
    // the values they had. The untouched copy, oldRow, tells Replace which row to change, even
    // when the name is different.
    pxExceptionRecord row = base_;
    FormToRecord(row);
    return mode == ModeNew ? tables_.responses.Insert(row) : tables_.responses.Replace(oldRow, row);
}

} // namespace orvessa
