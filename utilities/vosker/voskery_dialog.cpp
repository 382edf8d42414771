/*
 * Drives a one-window tool that shows a table's properties, checks the table and rebuilds it. The
 * table edit is the shared state: handlers put a path there and the work methods read it back, so
 * it has to be set before they run. Single and batch rebuilds both go through RebuildWithin, which
 * verifies, looks for a blocking program, gets a folder for the set-aside files and then rebuilds.
 * Engine progress reaches the gauges through the static instance, and results end up in the
 * message line.
 */
#include "utilities/vosker/voskery_dialog.h"

#include "common/names.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_box.h"
#include "utilities/vosker/gauge.h"
#include "utilities/vosker/rebuild_run.h"
#include "utilities/vosker/voskery_app.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace orvessa;
using ui::ControlKind;
using ui::ControlDef;

namespace {

constexpr int kInfoGroup = 9001, kStatusGroup = 9002;
constexpr int kTableTextMax = 260, kChangedTextMax = 100, kFolderTextMax = 128;

// The ten properties: static, label, in two columns as the window shows them.
struct ValueStatic {
    int id;
    const char *label;
};
// Both columns need five entries, since placeValueStatics walks them side by side with one row
// index.
constexpr ValueStatic kLeftColumn[] = {
    {TVoskery32::IdFields, "Fields:"},         {TVoskery32::IdRecordSize, "Record Size:"},
    {TVoskery32::IdIndexes, "Indexes:"},       {TVoskery32::IdValidities, "Validities:"},
    {TVoskery32::IdReferences, "References:"},
};
constexpr ValueStatic kRightColumn[] = {
    {TVoskery32::IdRestructureVersion, "Restructure Version:"}, {TVoskery32::IdAuxPasswords, "Aux Passwords:"},
    {TVoskery32::IdCodePage, "Code Page:"},                     {TVoskery32::IdBlockSize, "Block Size:"},
    {TVoskery32::IdTableLevel, "Tabel Level:"},
};
// Holds the message line as well as the ten values, so ClearStatics wipes the last result text
// too.
constexpr int kAllStatics[] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209, TVoskery32::IdMessage};

// Each text opens with success because it is used only when the check itself ran; what the check
// found comes in the second half. For a value not listed the result is null, and the caller leaves
// the message line as it was.
const char *VerifyText(dbengine::VerifyStatus status) {
    switch (status) {
    case dbengine::VerifyStatus::clean: return "Verification Successful. Table has no errors.";
    case dbengine::VerifyStatus::damaged: return "Verification Successful. Verification completed.";
    case dbengine::VerifyStatus::notCompleted: return "Verification Successful. Verification could not be completed.";
    case dbengine::VerifyStatus::rebuildManually: return "Verification Successful. Table must be rebuild manually.";
    case dbengine::VerifyStatus::cannotRebuild: return "Verification Successful. Table cannot be rebuilt.";
    }
    return nullptr;
}

// Qt keeps override cursors on a stack, so each set needs its restore; tying the pair to a scope
// keeps them balanced on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void RegisterVoskeryResources() {
    // The value texts and gauges are absent here because the constructor adds them. The Exit
    // button has the stock OK id and gets no handler in this class, which leaves its click to
    // ui::Dialog.
    ui::registerDialogResource({TVoskery32::ResourceId,
                                "Main Dialog",
                                {
                                    {kInfoGroup, ControlKind::GroupBox, "Table Information and Action:"},
                                    {ui::IdNone, ControlKind::Label, "Table:"},
                                    {TVoskery32::IdTable, ControlKind::Edit, "", ui::StyleReadOnly, kTableTextMax, 440},
                                    {kStatusGroup, ControlKind::GroupBox, "Status:"},
                                    {ui::IdNone, ControlKind::EndGroup},
                                    {TVoskery32::IdRebuildAllDatabase, ControlKind::PushButton, "Rebuild All Database"},
                                    {TVoskery32::IdRebuildAllHistory, ControlKind::PushButton, "Rebuild All History"},
                                    {TVoskery32::IdByDirectory, ControlKind::PushButton, "By Directory..."},
                                    {TVoskery32::IdVerifySingle, ControlKind::PushButton, "&Verify Single"},
                                    {TVoskery32::IdRebuildSingle, ControlKind::PushButton, "&Rebuild Single"},
                                    {ui::IdOk, ControlKind::PushButton, "E&xit"},
                                }});
}

TVoskery32 *TVoskery32::instance_ = nullptr;

// The comma expression registers the template before the base constructor is given its id, so the
// base can find it.
TVoskery32::TVoskery32(QWidget *parent) : Dialog(parent, (RegisterVoskeryResources(), ResourceId)) {
    instance_ = this;
    placeValueStatics();
    placeGauges();
    respond(IdRebuildSingle, ui::Notify::Clicked, &TVoskery32::CmRebuildSingle);
    respond(IdVerifySingle, ui::Notify::Clicked, &TVoskery32::CmVerifySingle);
    respond(IdRebuildAllDatabase, ui::Notify::Clicked, &TVoskery32::CmRebuildAllDatabase);
    respond(IdRebuildAllHistory, ui::Notify::Clicked, &TVoskery32::CmRebuildAllHistory);
    respond(IdByDirectory, ui::Notify::Clicked, &TVoskery32::CmByDirectory);
    respond(IdTable, ui::Notify::Changed, &TVoskery32::EnTableChanged);
    engine_ = std::make_unique<TTableEngine>(this);
}

TVoskery32::~TVoskery32() {
    // A newer dialog may have taken the pointer over, and then it must stay. Once it is null,
    // progress reports are dropped.
    if (instance_ == this)
        instance_ = nullptr;
}

// The properties in two columns of label and value inside the table group.
void TVoskery32::placeValueStatics() {
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    auto place = [&](const ValueStatic &value, int row, int column) {
        grid->addWidget(addControl({ui::IdNone, ControlKind::Label, value.label}), row, column);
        QWidget *text = addControl({value.id, ControlKind::Text, ""});
        text->setMinimumWidth(60);
        grid->addWidget(text, row, column + 1);
    };
    for (int row = 0; row < 5; ++row) {
        place(kLeftColumn[row], row, 0);
        place(kRightColumn[row], row, 2);
    }
    if (auto *box = control<QGroupBox>(kInfoGroup))
        static_cast<QFormLayout *>(box->layout())->addRow(grid);
}

// The four gauges (not in the template: made here) and the message line in the status group.
void TVoskery32::placeGauges() {
    auto *box = control<QGroupBox>(kStatusGroup);
    auto *form = box ? static_cast<QFormLayout *>(box->layout()) : nullptr;
    // The order must follow GaugeIndex, because Progress picks a gauge by that index while the
    // label is matched by position.
    const char *labels[] = {"Header:", "Indexes:", "Data:", "Rebuild:"};
    for (int i = 0; i < 4; ++i) {
        gauges_[i] = new TGauge(this);
        gauges_[i]->setObjectName(QStringLiteral("gauge%1").arg(i));
        if (form)
            form->addRow(addControl({ui::IdNone, ControlKind::Label, labels[i]}), gauges_[i]);
    }
    QWidget *message = addControl({IdMessage, ControlKind::Text, ""});
    if (form)
        form->addRow(addControl({ui::IdNone, ControlKind::Label, "Message:"}), message);
}

void TVoskery32::setupWindow() {
    Dialog::setupWindow();
    gauges_[HeaderGauge]->SetRange(0, 100);
    gauges_[IndexesGauge]->SetRange(0, 100);
    if (auto *edit = control<QLineEdit>(IdTable))
        edit->clear();
    // Clearing an edit that is already empty sends no change signal, so the handler is called
    // directly to disable the two single-table buttons.
    EnTableChanged();
    ClearStatics();
    ResetGauges();
}

std::string TVoskery32::TableName(int max) const {
    auto *edit = control<QLineEdit>(IdTable);
    return edit ? edit->text().left(max).toStdString() : std::string();
}

void TVoskery32::SetStatic(int id, const std::string &text) {
    if (auto *label = control<QLabel>(id))
        label->setText(QString::fromStdString(text));
}

void TVoskery32::ClearStatics() {
    for (int id : kAllStatics)
        SetStatic(id, "");
}

void TVoskery32::ResetGauges() {
    for (TGauge *gauge : gauges_)
        gauge->SetValue(0);
}

// Phases are not gauge indexes: the rebuild phase is 8 but its gauge is 3, so they are matched one
// by one. A report of phase 8 at 40 percent sets the fourth gauge to 40.
void TVoskery32::Progress(int phase, int percent) {
    TGauge *gauge = phase == dbengine::kRebuildPhaseHeader    ? gauges_[HeaderGauge]
                    : phase == dbengine::kRebuildPhaseIndexes ? gauges_[IndexesGauge]
                    : phase == dbengine::kRebuildPhaseData    ? gauges_[DataGauge]
                    : phase == dbengine::kRebuildPhaseRebuild ? gauges_[RebuildGauge]
                                                              : nullptr;
    if (gauge)
        gauge->SetValue(percent);
}

void TVoskery32::EnTableChanged() {
    const bool any = !TableName(kChangedTextMax).empty();
    control(IdRebuildSingle)->setEnabled(any);
    control(IdVerifySingle)->setEnabled(any);
}

void TVoskery32::CmByDirectory() {
    const std::string folder = ini::profileString(ProgramTable[PT_TitleClient], IniVocabulary[IV_DataBaseDir],
                                                  "C:\\cordex32\\database", kFolderTextMax);
    const auto chosen = ui::openFileName(this, {"Open", paths::hostPath(folder), "*.db", "Paradox Tables (*.db *.DB)"});
    if (!chosen)
        return;
    // Has to come first, since ShowTableInfo reads the name from the edit; the change also runs
    // EnTableChanged, which enables the single-table buttons.
    control<QLineEdit>(IdTable)->setText(QString::fromStdString(*chosen));
    ShowTableInfo();
    SetStatic(IdMessage, "");
    ResetGauges();
}

void TVoskery32::ShowTableInfo() {
    dbengine::TableProperties p;
    if (engine_->FillProperties(TableName(kTableTextMax), p) != dbengine::kOk) {
        ClearStatics();
        ResetGauges();
        return;
    }
    const std::pair<int, int> values[] = {
        {IdFields, p.fieldCount},         {IdRecordSize, p.recordSize},
        {IdIndexes, p.indexCount},        {IdValidities, p.validityChecks},
        {IdReferences, p.references},     {IdRestructureVersion, p.restructureVersion},
        {IdAuxPasswords, p.auxPasswords}, {IdCodePage, p.codePage},
        {IdBlockSize, p.blockSize},       {IdTableLevel, p.tableLevel},
    };
    // The cast shows each value as an unsigned 16-bit number: 300 stays 300, -1 appears as 65535
    // and 65537 as 1.
    for (auto [id, value] : values)
        SetStatic(id, std::to_string(static_cast<unsigned short>(value)));
}

void TVoskery32::CmVerifySingle() {
    WaitCursor wait;
    ResetGauges();
    dbengine::VerifyStatus status;
    if (engine_->Verify(TableName(kTableTextMax), status) != dbengine::kOk)
        SetStatic(IdMessage, "Verification Unsuccessful.");
    else if (const char *text = VerifyText(status))
        SetStatic(IdMessage, text);
}

void TVoskery32::CmRebuildSingle() {
    utilities::RebuildRun run;
    RebuildWithin(run);
}

void TVoskery32::RebuildWithin(utilities::RebuildRun &run) {
    WaitCursor wait;
    ResetGauges();
    const std::string table = TableName(kTableTextMax);
    dbengine::VerifyStatus ignored;
    engine_->Verify(table, ignored); // only a failure is shown; the rebuild goes on
    bool rebuilt = false;
    // Asked anew for each table of a batch, and before AsideFolderFor, so that a refused rebuild
    // makes no folder.
    if (const auto program = utilities::ProgramBlockingRebuild()) {
        ui::messageBox(this, *program + " is running. Close it before a table is rebuilt.", VoskeryApp::Name,
                       ui::BoxOk | ui::BoxIconExclamation);
    } else if (const auto folder = run.AsideFolderFor(table)) {
        // The callback captures nothing and looks the window up at each report, so a report that
        // comes when no dialog exists is dropped.
        rebuilt = engine_->Rebuild(table, *folder, [](int phase, int percent) {
            if (TVoskery32 *window = Instance())
                window->Progress(phase, percent);
        }) == dbengine::kOk;
    }
    // Not rebuilt covers three cases: a blocking program, no run folder, and a failed rebuild. The
    // first and last have already shown a box of their own, so the one below is the user's second.
    SetStatic(IdMessage, rebuilt ? "Rebuild was Successful." : "Rebuild was not Successful.");
    if (!rebuilt)
        ui::messageBox(this, "Rebuild was not Successful.", VoskeryApp::Name, ui::BoxOk);
}

void TVoskery32::RebuildAll(const std::string &key, const std::string &defaultFolder, const char *done) {
    const std::string folder = ini::profileString(ProgramTable[PT_TitleClient], key, defaultFolder, kFolderTextMax);
    // One run serves the whole folder, so what its tables set aside goes to the same run folder.
    utilities::RebuildRun run;
    // The list is taken once, before the loop, so files that appear during the rebuilds are not
    // picked up. A failed table does not stop the rest, though its box waits for the user.
    for (const std::string &name : utilities::TableFilesOf(folder)) {
        control<QLineEdit>(IdTable)->setText(QString::fromStdString(paths::joinPath(folder, name)));
        // Paints at once; an ordinary queued update could leave the old name on screen while the
        // next table is being worked on.
        repaint();
        RebuildWithin(run);
    }
    // Says that the loop has ended, not that every table was rebuilt; it also comes up when the
    // folder held no tables.
    ui::messageBox(this, done, "Completed", ui::BoxOk);
}

void TVoskery32::CmRebuildAllDatabase() {
    RebuildAll(IniVocabulary[IV_DataBaseDir], "C:\\cordex32\\database", "Rebuilding Database Files");
}

void TVoskery32::CmRebuildAllHistory() {
    RebuildAll(IniVocabulary[IV_HistoryDir], "C:\\cordex32\\history", "Rebuilding History Files");
}
