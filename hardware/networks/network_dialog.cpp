/*
 * Lists the networks and carries out creating, editing, viewing and deleting them. Refresh reads
 * the rows into items_, and the visible list is filled from these. EditRecord points current_ at
 * one item, and PrepareEdit, CreateEditor and AfterEdit then work on it in that order, the item's
 * buffer carrying the form's texts between them. A new item stays in newItem_, apart from the
 * list, and AfterEdit replaces an edited or new one by the row found in the table.
 */
#include "hardware/networks/network_dialog.h"

#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/list_items.h"
#include "hardware/networks/network_resources.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int BitmapNetworks = 1871;
constexpr int MessageDelete = 401, MessageHasApms = 565, CaptionNetwork = 560;
constexpr std::size_t LastViewedSize = 30;
constexpr const char *LastViewedKey = "Last Network Viewed";

std::string nameOf(const NetworkData &item) {
    nstring name;
    return item.GetName(name).Text();
}

} // namespace

// ---- the type question ----

NetworkType::NetworkType(QWidget *parent) : ui::Dialog(parent, (RegisterNetworkResources(), kNetworkTypeDialog)) {
    // The button ids double as close codes, so execute() hands the choice straight to ChooseType.
    respond(DirectId, ui::Notify::Clicked, [this] { closeWindow(DirectId); });
    respond(DialupId, ui::Notify::Clicked, [this] { closeWindow(DialupId); });
}

NetworkType::~NetworkType() { SetHelpContext(this, 0); }

void NetworkType::setupWindow() {
    ui::Dialog::setupWindow();
    control(DirectId)->setEnabled(related_.ComPortAvailable(kSerialPortType));
    control(DialupId)->setEnabled(related_.ComPortAvailable(1));
    SetHelpContext(this, HelpContext);
}

// ---- the list ----

NetworkDialog::NetworkDialog(QWidget *parent, NetworkTables &tables)
    : ExamDialog(parent, (RegisterNetworkResources(), kNetworkListDialog), &tables.networks, nullptr),
      tables_(tables) {
    rightMask_ = Right;
    bitmapId_ = BitmapNetworks;
}

NetworkDialog::~NetworkDialog() {
    // The inherited editor works on an item this class owns. Items are destroyed before the base's
    // members, so the editor has to go first.
    editor_.reset();
    SetHelpContext(this, 0);
}

void NetworkDialog::EvInitDialog() {
    ExamDialog::EvInitDialog();
    RestoreLastViewed();
    SelectionChanged();
    SetHelpContext(this, HelpContext);
}

void NetworkDialog::Refresh() {
    // This destroys the items, so no pointer got from FindItem outlives a refresh.
    items_.clear();
    pxNetworkRecord row;
    for (bool found = tables_.networks.SelectWhere(row); found; found = tables_.networks.SelectNext(row))
        items_.push_back(std::make_unique<NetworkData>(row));
    tables_.networks.SelectEnd();
    FillList();
}

void NetworkDialog::FillList() {
    list_->ClearList();
    for (const auto &item : items_)
        list_->AddString(QString::fromUtf8(nameOf(*item).c_str()));
}

NetworkData *NetworkDialog::FindItem(const std::string &name) const {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const auto &item) { return nameOf(*item) == name; });
    return it == items_.end() ? nullptr : it->get();
}

void NetworkDialog::SelectName(const std::string &name) {
    // The search starts at the top. A name that is not listed leaves the selection alone.
    const int entry = list_->FindString(QString::fromUtf8(name.c_str()), -1);
    if (entry >= 0)
        list_->SetSelIndex(entry);
}

void NetworkDialog::RestoreLastViewed() {
    const std::string name = ini::profileString("Database Prefs", LastViewedKey, "", LastViewedSize);
    const int entry = name.empty() ? -1 : list_->FindString(QString::fromUtf8(name.c_str()), -1);
    // With no name stored, or one that is no longer listed, the first entry is selected.
    list_->SetSelIndex(entry >= 0 ? entry : 0);
}

void NetworkDialog::SaveLastViewed() {
    // GetSelectedName leaves the selected name in key_, which the next line writes.
    GetSelectedName();
    ini::writeProfileString("Database Prefs", LastViewedKey, std::string(key_));
}

void NetworkDialog::CmOk() {
    SaveLastViewed();
    closeWindow(ui::IdOk);
}

int NetworkDialog::SelectionChanged() {
    for (int id : TypeTextIds)
        if (auto *text = control<QLabel>(id))
            text->clear();
    return 0;
}

// ---- editing ----

int NetworkDialog::ChooseType() {
    NetworkType type(this);
    return type.execute();
}

void NetworkDialog::EditRecord(int mode) {
    if (mode == EditDialog::ModeNew) {
        key_[0] = '\0';
        const int type = ChooseType();
        // Leaving the question without a choice ends here, before an item is made or a buffer
        // allocated.
        if (type != NetworkType::DirectId && type != NetworkType::DialupId)
            return;
        newItem_ = std::make_unique<NetworkData>(type == NetworkType::DirectId ? NetworkData::kDirect
                                                                                : NetworkData::kDialup);
        current_ = newItem_.get();
    } else {
        GetSelectedName();
        // This pointer only borrows the item; items_ keeps owning it.
        current_ = FindItem(key_);
        if (!current_)
            return;
    }
    // On failure PrepareEdit has already released the item's buffer, so only the pointers are
    // dropped here.
    if (!PrepareEdit(key_, mode)) {
        current_ = nullptr;
        newItem_.reset();
        return;
    }
    CreateEditor(key_, mode);
    const bool ok = editor_->execute() == ui::IdOk;
    // Closing with OK has put the form's texts into the item's buffer. The editor must be gone
    // before AfterEdit, which may destroy the item it refers to.
    editor_.reset();
    AfterEdit(mode, ok);
    // AfterEdit clears current_ for new and edited items, so this release serves an item that was
    // only viewed.
    if (current_)
        current_->Release();
    current_ = nullptr;
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

bool NetworkDialog::PrepareEdit(const char *, int mode) {
    // The buffer must exist before Store fills it.
    current_->Allocate();
    if (mode != EditDialog::ModeNew) {
        pxNetworkRecord row;
        nstring name;
        row.SetText("Name", current_->GetName(name).Text());
        // The row is read again by name, so the form shows what the table holds now, not what it
        // held at the last refresh.
        if (!tables_.networks.Find(row)) {
            current_->Release();
            ShowMissingRecord(tables_.networks.FullPath());
            return false;
        }
        *current_->Row() = row;
    }
    // New: an empty form and the row's start values; else the row's texts into the form.
    current_->Store(mode == EditDialog::ModeNew);
    return true;
}

void NetworkDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<NetworkEdit>(this, *current_, mode, tables_);
}

void NetworkDialog::GetListTexts(char *oldText, char *newText) {
    nstring name;
    CopyText(oldText, ListTextSize, current_ ? current_->GetName(name).Text() : "");
    const NetworkData::TransferBuffer *buffer = current_ ? current_->Buffer() : nullptr;
    CopyText(newText, ListTextSize, buffer ? buffer->data() + NetworkData::kNameAt : "");
}

void NetworkDialog::AfterEdit(int mode, bool closedWithOk) {
    // A cancelled new network never reached items_, so the list and its selection need no change.
    if (mode == EditDialog::ModeNew && !closedWithOk) {
        newItem_.reset();
        current_ = nullptr;
        return;
    }
    const NetworkData::TransferBuffer *buffer = current_->Buffer();
    // The name is copied because the buffer goes with the item below. After a rename it is the new
    // name; after a cancelled edit it is still the one Store put there.
    const std::string name = buffer ? buffer->data() + NetworkData::kNameAt : "";
    pxNetworkRecord row;
    row.SetText("Name", name);
    const bool exists = !name.empty() && tables_.networks.Find(row);
    // The old item is dropped and a fresh one made from the table's row. Renaming "East" to "West"
    // erases the item "East" and adds "West"; if no row is found, nothing takes its place.
    if (mode != EditDialog::ModeView) {
        if (mode == EditDialog::ModeNew)
            newItem_.reset();
        else
            std::erase_if(items_, [this](const auto &item) { return item.get() == current_; });
        current_ = nullptr;
        if (exists)
            items_.push_back(std::make_unique<NetworkData>(row));
    }
    FillList();
    SelectName(name);
    SelectionChanged();
    EnableButtons();
}

// ---- deleting ----

void NetworkDialog::CmDelete() {
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int entry = list_->GetSelIndex();
    GetSelectedName();
    if (entry < 0 || key_[0] == '\0')
        return;
    // APM rows refer to their network by name, so deleting it would leave them pointing at
    // nothing.
    pxAPMRecord apm;
    if (tables_.apms.FindWhere(apm, {{pxAPMRecord::Index("Network"), key_}})) {
        messages.MessageBoxFromResource(this, MessageHasApms, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    pxNetworkRecord row;
    row.SetText("Name", key_);
    if (!tables_.networks.Find(row)) {
        ShowMissingRecord(tables_.networks.FullPath());
        return;
    }
    // Any value but "N" counts as in use, an empty field included. The row was just read, so the
    // state is current.
    if (std::strcmp(row.Text("In Use"), "N") != 0) {
        // The I/O server runs it: say so, rather than keep it without a word.
        ui::messageBox(this, "Please disconnect from this Network before deleting it.",
                       res::loadString(CaptionNetwork), ui::BoxOk);
        return;
    }
    DeleteNetwork(row, entry);
}

void NetworkDialog::DeleteNetwork(const pxNetworkRecord &row, int entry) {
    pxNetworkRecord doomed = row;
    // A failed delete leaves the port's row and the list as they were.
    if (!tables_.networks.Delete(doomed))
        return;
    const std::string port = row.Text("Comm Port");
    // Counted after the delete, so this network is no longer among the users. With two networks on
    // one port the count is now 1 and the port's row stays.
    if (related_.CountNetworksOnPort(port.c_str()) == 0) {
        pxComportRecord portRow;
        portRow.SetText("Id", port);
        if (tables_.ports.Find(portRow))
            tables_.ports.Delete(portRow);
    }
    const std::string name = row.Text("Name");
    std::erase_if(items_, [&](const auto &item) { return nameOf(*item) == name; });
    FillList();
    // The entry above the deleted one is selected: deleting entry 3 selects 2, deleting entry 0
    // selects the new first one.
    list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
    SelectionChanged();
}

// ---- the command ----

void RunNetworkSetup(QWidget *parent) {
    // Declared before the dialog, which keeps a reference to the tables, and so destroyed after
    // it.
    NetworkTables tables;
    NetworkDialog dialog(parent, tables);
    dialog.execute();
}

} // namespace orvessa
