/*
 * Presents the stored response defaults in the shared response form and writes the accepted form
 * back. FillLists supplies the choices and LoadDefaults then selects among them, so the lists have
 * to be filled first. WriteRecord gathers the values in a DefaultsWriter and hands them over in
 * one Write call, whose result becomes the dialog's.
 */
#include "hardware/defaults/response_default.h"

#include "dbshell/dialogs/error_dialog.h"
#include "hardware/defaults/default_settings.h"
#include "hardware/responses/response_resources.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"

#include <QLineEdit>

namespace orvessa {

namespace {

using F = ResponseForm;
using Row = pxExceptionRecord;
constexpr int TitleResponse = 30, SectionString = 860;

} // namespace

// The comma expression registers the dialog resources before the base receives
// kResponseEditDialog. The class declares tables_ ahead of form_, so the tables are built by the
// time the form takes them.
ExceptionDefault::ExceptionDefault(QWidget *parent, pxException &responses)
    : EditDialog(parent, (RegisterResponseResources(), kResponseEditDialog), ModeDefaults, &responses, nullptr),
      form_(*this, tables_) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleResponse);
    SetCaptionTitle(title);
    respond(F::InitialId, ui::Notify::SelectionChanged, [this] { CmInitialPriority(); });
}

int ExceptionDefault::CreateControls() {
    form_.CreateControls();
    return 0;
}

void ExceptionDefault::FillLists() {
    form_.FillCatalogs();
    form_.FillPriorities();
}

void ExceptionDefault::LoadDefaults() {
    const ResponseDefaults d = ReadResponseDefaults();
    control<QLineEdit>(F::NameId)->setText(QString::fromStdString(d.name));
    CheckWhen(*this, F::LogId, d.log);
    CheckWhen(*this, F::HistoryId, d.history);
    CheckWhen(*this, F::AlertId, d.alert);
    CheckWhen(*this, F::AutoDisplayId, d.autoDisplay);
    form_.SelectPriorityWords(d.priority, d.persistent);
    form_.SelectStoredEntry(F::InstructionId, d.instructions);
    form_.Enable(F::ToInstructionsId, false);
    form_.SelectStoredEntry(F::GraphicId, d.graphics);
    form_.Enable(F::ToGraphicsId, false);
    form_.SelectStoredEntry(F::ScriptId, d.script);
    form_.Enable(F::ToScriptsId, false);
}

// The mode is ignored, since there is one set of defaults to write. The empty keys record serves
// only to supply the key names through FieldKey.
int ExceptionDefault::WriteRecord(int) {
    pxException keys;
    const auto key = [&keys](int field) { return FieldKey(keys, field); };
    DefaultsWriter out(res::loadString(SectionString));
    // substr caps the name at 30 characters and leaves a shorter one whole; the priority words
    // below are cut the same way at 7.
    out.Put(key(Row::Index("Name")), form_.Text(F::NameId).substr(0, 30));
    out.PutYesNo(key(Row::Index("Log")), form_.Checked(F::LogId));
    out.PutYesNo(key(Row::Index("History")), form_.Checked(F::HistoryId));
    out.PutYesNo(key(Row::Index("Alert")), form_.Checked(F::AlertId));
    out.PutYesNo(key(Row::Index("Auto Display")), form_.Checked(F::AutoDisplayId));
    out.Put(key(Row::Index("Priority")), form_.Text(F::InitialId).substr(0, 7));
    out.Put(key(Row::Index("Persistent Priority")), form_.Text(F::PersistentId).substr(0, 7));
    out.Put(key(Row::Index("Instructions")), form_.Text(F::InstructionId));
    out.Put(key(Row::Index("Graphics")), form_.Text(F::GraphicId));
    out.Put(key(Row::Index("CCTV String")), form_.ScriptName());
    return out.Write(this, Caption());
}

void RunResponseDefaults(QWidget *parent) {
    pxException responses;
    ExceptionDefault dialog(parent, responses);
    dialog.execute();
}

} // namespace orvessa
