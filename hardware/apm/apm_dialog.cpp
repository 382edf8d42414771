/*
 * Runs the dialog that lists the APMs of a network and adds, edits, views or deletes them,
 * together with the question asked before a new one is made. Choosing a network fills the list and
 * the protocol label; choosing a row fills the type, address and door labels. EditRecord reads
 * those labels back, puts the codes in the shared APMData, has PrepareRows load or start the APM
 * row and the model row, and only then creates the editor. key_ is scratch space that several
 * methods overwrite, so a method refills it before relying on it.
 */
#include "hardware/apm/apm_dialog.h"

#include "dbshell/zones/apm_model.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_edit_4420e.h"
#include "hardware/apm/apm_edit_4420k.h"
#include "hardware/apm/apm_edit_old.h"
#include "hardware/apm/apm_resources.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <QRadioButton>
#include <cstdio>
#include <map>

namespace orvessa {

namespace {

constexpr int BitmapApms = 1872, TitleApms = 104;
constexpr int MessageDelete = 401, MessageHasPoints = 585;
constexpr int DestroyApmCode = 74, NetworkKind = 1;
constexpr std::size_t LastViewedSize = 30, ProtocolSize = 10, ModelSize = 6, RowReadSize = 259;
constexpr const char *Prefs = "Database Prefs";

// The map is a local static, built on the first call, so a factory can be registered even while
// other files' static objects are still being constructed.
std::map<int, ApmEditorFactory> &editorFactories() {
    static std::map<int, ApmEditorFactory> factories;
    return factories;
}

QString qs(const std::string &text) { return QString::fromStdString(text); }

// The size counts bytes of the UTF-8 text, not characters.
std::string cut(const QString &text, std::size_t size) { return text.toStdString().substr(0, size); }

const char *versionNote(int model) {
    switch (model) {
    case kModel4420e: return "Version 3.0+";
    case kModel4420p: return "Version 4.0+";
    case kModel4420k: return "Version 5.0+";
    default: return "";
    }
}

} // namespace

// A later call for the same model replaces the earlier factory. CreateEditor asks this map only
// for models it has no editor class for.
void SetApmEditorFactory(int model, ApmEditorFactory factory) { editorFactories()[model] = std::move(factory); }

// ---- the add question ----

APMType::APMType(QWidget *parent, APMData *data)
    : ui::Dialog(parent, (RegisterApmResources(), kApmTypeDialog)), data_(data) {
    // The base initialiser's comma expression registers the resources before the dialog is built
    // from its template id.
    new ui::ComboBox(this, ModelId);
    respond(ModelId, ui::Notify::SelectionChanged, [this] { EvModelChange(); });
}

APMType::~APMType() { SetHelpContext(this, 0); }

bool APMType::Checked(int id) const {
    const auto *radio = control<QRadioButton>(id);
    return radio && radio->isChecked();
}

void APMType::Check(int id, bool on) {
    if (auto *radio = control<QRadioButton>(id))
        radio->setChecked(on);
}

void APMType::setupWindow() {
    ui::Dialog::setupWindow();
    auto *models = control<ui::ComboBox>(ModelId);
    models->ClearList();
    control(ElevatorId)->setEnabled(false);
    // Maps a protocol code to the models offered and the one preselected: code 4 offers 4420p and
    // 4420k and starts on 4420p. A code outside the table leaves the list empty.
    static const std::map<int, std::pair<std::vector<const char *>, const char *>> offered{
        {1, {{"4410", "4420"}, "4420"}},   {2, {{"4420"}, "4420"}}, {3, {{"4420e", "4420p"}, "4420e"}},
        {4, {{"4420p", "4420k"}, "4420p"}}, {5, {{"4420k"}, "4420k"}}};
    if (const auto it = offered.find(data_->protocolCode); it != offered.end()) {
        for (const char *model : it->second.first)
            models->AddString(model);
        models->SetSelIndex(models->FindExactString(it->second.second));
        if (data_->protocolCode == kModel4420k)
            control(ElevatorId)->setEnabled(true);
    }
    // Called once by hand so that the version note and the elevator button match the preselected
    // model. Single is checked afterwards and is therefore the starting answer for every model.
    EvModelChange();
    Check(SingleId, true);
    SetHelpContext(this, kApmHelpContext);
}

// Keeps the rule that only a 4420k can be an elevator. Going from 4420k with elevator checked to
// 4420p shows "Version 4.0+", moves the check to single and disables the elevator button.
void APMType::EvModelChange() {
    const std::string word = cut(control<ui::ComboBox>(ModelId)->GetSelString(), 30);
    const int model = ApmModelCode(word.c_str());
    control<QLabel>(VersionId)->setText(versionNote(model));
    if (model == kModel4420k) {
        control(ElevatorId)->setEnabled(true);
        return;
    }
    if (Checked(ElevatorId)) {
        Check(ElevatorId, false);
        Check(SingleId, true);
    }
    control(ElevatorId)->setEnabled(false);
}

// Writes the answers into the caller's APMData. An elevator counts as one door, so doorCount is 2
// only when neither elevator nor single is checked.
void APMType::CmOk() {
    data_->elevator = Checked(ElevatorId);
    data_->doorCount = data_->elevator || Checked(SingleId) ? 1 : 2;
    const std::string word = cut(control<ui::ComboBox>(ModelId)->GetSelString(), ModelSize);
    SetApmModelField(*data_, word.c_str());
    // The base method is named explicitly: this class's own closeWindow would call CmOk again
    // without end.
    ui::Dialog::closeWindow(ui::IdOk);
}

// Closing with OK passes through CmOk, so the answers are stored first; another code closes the
// dialog and leaves the data as it was.
void APMType::closeWindow(int code) {
    if (code == ui::IdOk)
        CmOk();
    else
        ui::Dialog::closeWindow(code);
}

// ---- the list ----

APMDialog::APMDialog(QWidget *parent, APMTables &tables)
    : ExamDialog(parent, (RegisterApmResources(), kApmListDialog), &tables.apms, nullptr), tables_(tables) {
    rightMask_ = Right;
    bitmapId_ = BitmapApms;
    titleId_ = TitleApms;
    respond(NetworkId, ui::Notify::SelectionChanged, [this] { EvNetworkChange(); });
}

APMDialog::~APMDialog() {
    // The editor was created with this dialog as its parent, so it is destroyed while the dialog
    // is still whole.
    editor_.reset();
    SetHelpContext(this, 0);
}

void APMDialog::EvInitDialog() {
    ExamDialog::EvInitDialog();
    SetHelpContext(this, kApmHelpContext);
}

int APMDialog::CreateControls() {
    ExamDialog::CreateControls();
    // Until this line networks_ is not set up, which is why SelectedNetwork and EnableButtons test
    // it before use.
    networks_ = new TpxBox<ui::ComboBox, StringList>(this, NetworkId, static_cast<int>(NetworkNameSize) + 1,
                                                     tables_.networks);
    return 0;
}

void APMDialog::SetupColumns() {
    list_->Create();
    int column = 0;
    // The column order must match the field order in RowText, and GetSelectedName depends on the
    // name being the second field.
    for (const char *title : {"Network", "Name", "Address"})
        list_->InsertColumn(column++, QString::fromUtf8(title), TListBoxWind::NewColumnWidth);
    list_->AutoSizeColumns(-1);
}

int APMDialog::SetupList() {
    ExamDialog::SetupList();
    networks_->ClearList();
    networks_->FillAll();
    // Without a network there is nothing to restore or select, so the three buttons are disabled
    // and the method ends before RestoreLastViewed.
    if (networks_->GetCount() <= 0) {
        for (int id : {EditId, NewId, DeleteId})
            control(id)->setEnabled(false);
        return 0;
    }
    RestoreLastViewed();
    return 0;
}

std::string APMDialog::SelectedNetwork() const {
    return networks_ ? cut(networks_->GetSelString(), NetworkNameSize) : std::string();
}

std::string APMDialog::StaticText(int id, std::size_t size) const {
    const auto *label = control<QLabel>(id);
    return label ? cut(label->text(), size) : std::string();
}

void APMDialog::SetStatic(int id, const std::string &text) {
    if (auto *label = control<QLabel>(id))
        label->setText(qs(text));
}

// Joins the fields with tabs, one per list column, as in network "North", name "Lobby", address
// "3". GetSelectedName takes the name out of this text again.
std::string APMDialog::RowText(const pxAPMRecord &row) {
    return std::string(row.Text("Network")) + "\t" + row.Text("Name") + "\t" + row.Text("Address");
}

void APMDialog::FillList() {
    const std::string network = SelectedNetwork();
    list_->ClearList();
    if (!network.empty()) {
        QStringList rows;
        pxAPMRecord row;
        const pxConditions onNetwork{{pxAPMRecord::Index("Network"), network}};
        // SelectNext gets the same conditions as SelectWhere, and SelectEnd closes the selection
        // before the table is used for anything else.
        for (bool found = tables_.apms.SelectWhere(row, onNetwork); found;
             found = tables_.apms.SelectNext(row, onNetwork))
            rows << qs(RowText(row));
        tables_.apms.SelectEnd();
        list_->AddStrings(rows);
    }
    list_->AutoSizeColumns(-1);
}

void APMDialog::GetSelectedName() {
    // Emptied first, so that no selection, or a row without a tab, leaves an empty key, which
    // EditRecord takes as nothing to edit.
    key_[0] = '\0';
    const int row = list_->GetSelIndex();
    if (row < 0)
        return;
    const std::string text = cut(list_->GetString(row), RowReadSize);
    const auto first = text.find('\t');
    if (first == std::string::npos)
        return;
    // The name lies between the first and second tab; if there is no second tab, it runs to the
    // end of the text.
    const auto second = text.find('\t', first + 1);
    CopyText(key_, KeySize, text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                                 : second - first - 1)
                                .c_str());
}

int APMDialog::EnableButtons() {
    // The base class sets the buttons first, so that its choice cannot turn New back on after it
    // is disabled below.
    ExamDialog::EnableButtons();
    if (networks_ && networks_->GetCount() <= 0)
        control(NewId)->setEnabled(false); // an APM belongs to a network
    SelectionChanged();
    return 1;
}

// The list must be filled before the buttons and details are worked out from its selection.
// ShowProtocol comes last and leaves the network's name in key_, not an APM's.
void APMDialog::EvNetworkChange() {
    FillList();
    EnableButtons();
    ShowProtocol();
}

// The label is more than display: EditRecord converts its text to the protocol code that decides
// which models a new APM may have.
bool APMDialog::ShowProtocol() {
    CopyText(key_, KeySize, SelectedNetwork().c_str());
    if (networks_->GetSelIndex() < 0) {
        SetStatic(ProtocolId, "");
        return true;
    }
    pxNetworkRecord row;
    row.SetText("Name", key_);
    if (tables_.networks.Find(row))
        SetStatic(ProtocolId, row.Text("Protocol"));
    return true;
}

// Blank labels mean that no row is selected; question marks mean that the list shows an APM whose
// row was not found in the table.
int APMDialog::SelectionChanged() {
    const std::string network = SelectedNetwork();
    GetSelectedName();
    if (list_->GetSelIndex() < 0) {
        for (int id : {DoorsId, TypeId, AddressId})
            SetStatic(id, "");
        return 0;
    }
    pxAPMRecord row;
    if (!tables_.apms.FindWhere(row, {{pxAPMRecord::Index("Name"), key_}, {pxAPMRecord::Index("Network"), network}})) {
        for (int id : {DoorsId, TypeId, AddressId})
            SetStatic(id, "?");
        return 0;
    }
    SetStatic(TypeId, row.Text("Type"));
    SetStatic(AddressId, row.Text("Address"));
    // Only a value starting with N reads as single; anything else, even an empty field, reads as
    // dual. EditRecord later turns "Single" into 1 door and the rest into 2.
    SetStatic(DoorsId, row.Text("Dual Door")[0] == 'N' ? "Single" : "Dual");
    return 0;
}

// The network has to be chosen and its list filled before the last APM can be looked for. If
// either saved text matches nothing, the first entry is selected instead.
void APMDialog::RestoreLastViewed() {
    const std::string network = ini::profileString(Prefs, "Last Network Viewed", "", LastViewedSize);
    CopyText(key_, KeySize, network.c_str());
    if (networks_->SetSelString(qs(network)) < 0)
        networks_->SetSelIndex(0);
    EvNetworkChange();
    const std::string apm = ini::profileString(Prefs, "Last APM Viewed", "", LastViewedSize);
    if (list_->SetSelString(qs(apm), -1) < 0)
        list_->SetSelIndex(0);
    SelectionChanged();
}

void APMDialog::SaveLastViewed() {
    const int row = list_->GetSelIndex();
    // Saves the start of the whole row text, network first, up to 30 bytes, and not just the APM's
    // name; RestoreLastViewed searches the list with that same text.
    ini::writeProfileString(Prefs, "Last APM Viewed", row < 0 ? std::string() : cut(list_->GetString(row), 30));
    ini::writeProfileString(Prefs, "Last Network Viewed", networks_->GetSelIndex() < 0 ? std::string()
                                                                                      : SelectedNetwork());
}

void APMDialog::CmOk() {
    SaveLastViewed();
    closeWindow(ui::IdOk);
}

// ---- editing ----

// The codes of an earlier choice are forgotten first: a network of an unknown protocol offers
// no model, rather than the models of the network chosen before it.
void APMDialog::EditRecord(int mode) {
    editor_.reset();
    data_.ResetCodes();
    data_.elevator = false;
    // Must precede the add question, which picks its models by this code.
    data_.SetProtocolCode(StaticText(ProtocolId, ProtocolSize).c_str());
    if (mode == EditDialog::ModeNew) {
        key_[0] = '\0';
        APMType type(this, &data_);
        if (type.execute() != ui::IdOk)
            return;
    } else {
        GetSelectedName();
        if (key_[0] == '\0')
            return;
        // Model and door count come from the labels SelectionChanged filled for the selected row,
        // not from a new table read.
        SetApmModelField(data_, StaticText(TypeId, ModelSize).c_str());
        data_.doorCount = StaticText(DoorsId, 1) == "S" ? 1 : 2;
    }
    if (data_.model == 0)
        return;
    // PrepareRows uses editNetwork_ in its search keys, so it is set before that call.
    editNetwork_ = SelectedNetwork();
    if (!PrepareRows(data_.model, mode))
        return;
    CreateEditor(key_, mode);
    if (editor_) {
        const int result = editor_->execute();
        if (result == ui::IdOk && mode != EditDialog::ModeView)
            AfterEdit(mode, true);
        editor_.reset();
    }
    // Reached after a cancelled edit too, and when no editor could be created; the early returns
    // above skip it.
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

// Leaves editor_ empty when the model has neither a class here nor a registered factory;
// EditRecord tests for that before running it.
void APMDialog::CreateEditor(const char *, int mode) {
    switch (data_.model) {
    case kModel4410: editor_ = std::make_unique<Edit4410APM>(this, data_.doorCount, mode); return;
    case kModel4420: editor_ = std::make_unique<Edit4420APM>(this, data_.doorCount, mode); return;
    case kModel4420e: editor_ = std::make_unique<Edit4420eAPM>(this, data_.doorCount, mode); return;
    case kModel4420p: editor_ = std::make_unique<Edit4420pAPM>(this, data_.doorCount, mode); return;
    case kModel4420k: editor_ = std::make_unique<Edit4420kAPM>(this, data_.doorCount, mode); return;
    default: break;
    }
    const auto it = editorFactories().find(data_.model);
    if (it != editorFactories().end() && it->second)
        editor_ = it->second(*this, data_.doorCount, mode);
    else
        std::fprintf(stderr, "orvessa: APMs: there is no editor for model %s\n", ApmModelWord(data_.model));
}

// Returns false when no editor may open: the model has no table, or an existing APM lacks its APM
// row or its model row. For a new APM it fills fresh rows with starting values instead.
bool APMDialog::PrepareRows(int model, int mode) {
    pxClass *modelTable = tables_.ModelTable(model);
    if (!modelTable)
        return false;
    data_.NewBuffer(model);
    pxAPMRecord row;
    // Columns are given by number so that the same pair of conditions fits both the APM table and
    // the model table: 0 is the name, 1 the network.
    const pxConditions keys{{0, key_}, {1, editNetwork_}};
    // A new APM has no name yet: no stored row is its own.
    const bool found = mode != EditDialog::ModeNew && tables_.apms.FindWhere(row, keys);
    if (!found) {
        if (mode != EditDialog::ModeNew) {
            ShowMissingRecord(tables_.apms.FullPath());
            return false;
        }
        apmRow_ = pxAPMRecord();
        modelRow_ = NewModelRow(model);
        // "N": the I/O server's activation after createapm initialises the new APM.
        apmRow_.SetText("Initialized", "N");
        apmRow_.SetText("Modified", "N");
        apmRow_.SetText("Reserved", "N");
        apmRow_.SetText("Type", ApmModelWord(model));
        apmRow_.SetText("Dual Door", data_.doorCount == 1 ? "N" : "Y");
        apmRow_.SetText("Anti Passback", "N");
        // Relies on the order of the model constants: kModel4420e and those above it get this
        // starting capacity.
        if (model >= kModel4420e)
            apmRow_.SetText("Card Capacity", "8500");
        if (model == kModel4420k)
            pxSetText(*modelRow_, apmfield::Floors, data_.elevator ? "1" : "0");
        apmRow_.SetText("Network", SelectedNetwork());
        pxSetText(*modelRow_, apmfield::Network, SelectedNetwork());
        return true;
    }
    apmRow_ = row;
    // Read into a local row first, so modelRow_ is replaced only when the search succeeds.
    auto modelRow = NewModelRow(model);
    if (!modelTable->FindWhere(*modelRow, keys)) {
        ShowMissingRecord(modelTable->FullPath());
        return false;
    }
    modelRow_ = std::move(modelRow);
    const auto yes = [](const char *text) { return std::string(text) == "Y"; };
    data_.SetName(row.Text("Name"));
    data_.SetFlag(APMData::Egress, yes(pxText(*modelRow_, apmfield::Egress)));
    data_.SetFlag(APMData::ExitKeypad, yes(pxText(*modelRow_, apmfield::ExitKeypad)));
    data_.SetFlag(APMData::AntiPassback, yes(row.Text("Anti Passback")));
    // The default differs by model: a 4410 is disabled unless Enabled is "Y", the others only when
    // it is "N". With an empty field a 4410 counts as disabled and a 4420 as enabled.
    data_.SetFlag(APMData::Disabled, model == kModel4410 ? !yes(row.Text("Enabled"))
                                                         : std::string(row.Text("Enabled")) == "N");
    // Only the new buffer layout takes the egress message flag and the site codes, so they are
    // skipped for other sizes.
    if (data_.BufferSize() == APMData::kNewLayoutSize) {
        data_.SetFlag(APMData::EgressMessage, yes(pxText(*modelRow_, apmfield::EgressMessage)));
        data_.SetSiteCodes(pxText(*modelRow_, apmfield::SiteCodes));
    }
    return true;
}

// Both buffers must hold ListTextSize. The new text comes from the row now stored under the edited
// name; if none is found, it is the name alone.
void APMDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, RowText(apmRow_).c_str());
    const std::string name = data_.Name();
    pxAPMRecord row;
    const bool found = tables_.apms.FindWhere(
        row, {{pxAPMRecord::Index("Network"), SelectedNetwork()}, {pxAPMRecord::Index("Name"), name}});
    CopyText(newText, ListTextSize, found ? RowText(row).c_str() : name.c_str());
}

// ---- deleting ----

void APMDialog::CmDelete() {
    const std::string network = SelectedNetwork();
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    GetSelectedName();
    const int entry = list_->GetSelIndex();
    if (entry < 0)
        return;
    // A copy is needed because EnableButtons, called below, refills key_ from the row selected
    // next.
    const std::string name = key_;
    pxPointRecord point;
    pxPointGroupTypeRecord group;
    // An APM that a point or a point group on this network still refers to is not deleted; the
    // operator gets a message instead.
    if (tables_.points.FindWhere(point, {{pxPointRecord::Index("APM"), name}, {pxPointRecord::Index("Network"), network}}) ||
        pxPointGroupType().FindWhere(group, {{pxPointGroupTypeRecord::Index("APM"), name},
                                             {pxPointGroupTypeRecord::Index("Network"), network}})) {
        messages.MessageBoxFromResource(this, MessageHasPoints, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    DeleteApmRows(network, name);
    list_->DeleteString(entry);
    // Selects the row above the deleted one, or the new first row: deleting entry 3 selects 2,
    // deleting entry 0 selects 0.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
    TDispatchQueue *queue = ProgramDispatchQueue();
    // The command is queued only after the rows are gone, and only if the queue allows sending;
    // the deletion itself does not depend on it.
    if (queue && queue->SendAllowed()) {
        queue->Add(network.c_str(), NetworkKind, DestroyApmCode);
        queue->Commit();
    }
}

// Each row that is there goes; one already gone is passed over.
void APMDialog::DeleteApmRows(const std::string &network, const std::string &name) {
    const pxConditions keys{{0, name}, {1, network}};
    const auto remove = [&](pxClass &table, pxRecord &row) {
        if (table.FindWhere(row, keys))
            table.Delete(row);
    };
    pxAPMRecord apm;
    remove(tables_.apms, apm);
    // Every model's table is tried whatever the APM's Type says, which needs consecutive model
    // constants and a table for each of them.
    for (int model = kModel4410; model <= kModel4420k; ++model)
        remove(*tables_.ModelTable(model), *NewModelRow(model));
    pxAPMZone zones;
    pxAPMZoneRecord zone;
    // An APM can have several zone rows, so the search repeats until none is left. A failed delete
    // ends the loop, since the same row would be found again forever.
    while (zones.FindWhere(zone, keys))
        if (!zones.Delete(zone))
            break;
}

// ---- the command ----

void RunApmSetup(QWidget *parent) {
    // Declared before the dialog, which keeps a reference to the tables, so that they outlive it.
    APMTables tables;
    APMDialog dialog(parent, tables);
    dialog.execute();
}

} // namespace orvessa
