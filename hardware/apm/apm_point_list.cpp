/*
 * Keeps three levels in step: a network choice refills the APM list, an APM choice refills the
 * points, and the buttons are set again after each refill. Each level is read from the text
 * selected above it, so refills must run from the top down. CreateControls has to run before
 * anything reads or fills the two combo boxes; SetupPointList then fills the lists and goes to the
 * stored place.
 */
#include "hardware/apm/apm_point_list.h"

#include "common/nstring.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "custlib/drawable_button.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/doors/door_points.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QApplication>
#include <QLabel>

namespace orvessa {

namespace {

constexpr std::size_t LastViewedSize = 30;
constexpr int NameColumn = 2;
constexpr const char *Prefs = "Database Prefs";

void fill(ui::ComboBox &list, const StringList &names) {
    for (const nstring &name : names)
        list.AddString(QString::fromUtf8(name.Text()));
}

} // namespace

ApmPointList::ApmPointList(QWidget *parent, int resourceId, pxClass *table, pxClass *secondTable,
                           pxNetwork &networks, pxAPM &apms)
    : ExamDialog(parent, resourceId, table, secondTable), networks_(networks), apms_(apms) {
    // The handlers call virtual methods, so a derived list that overrides NetworkChanged or
    // ApmChanged gets its own version called.
    respond(NetworkListId, ui::Notify::SelectionChanged, [this] { NetworkChanged(); });
    respond(ApmListId, ui::Notify::SelectionChanged, [this] { ApmChanged(); });
}

// The editor goes first: it may still use the kind's rows and transfer buffer.
ApmPointList::~ApmPointList() {
    editor_.reset();
    SetHelpContext(this, 0);
}

void ApmPointList::SetupWindow() {
    ExamDialog::SetupWindow();
    SetHelpContext(this, helpContext_);
}

ApmPointList::WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
ApmPointList::WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void ApmPointList::GetSelectedName() {
    // Emptied first, so that with no line selected the key is empty and not the name read before.
    key_[0] = '\0';
    if (list_->GetSelIndex() >= 0)
        list_->GetSelString(key_, KeySize, NameColumn);
}

int ApmPointList::CreateControls() {
    ExamDialog::CreateControls();
    networkList_ = new ui::ComboBox(this, NetworkListId);
    apmList_ = new ui::ComboBox(this, ApmListId);
    return 0;
}

std::string ApmPointList::Network() const { return networkList_->GetSelString().toStdString(); }
std::string ApmPointList::Apm() const { return apmList_->GetSelString().toStdString(); }

bool ApmPointList::FillNetworks() {
    list_->ClearList();
    networkList_->ClearList();
    StringList names;
    networks_.GetFieldValues(names, 0);
    fill(*networkList_, names);
    if (networkList_->GetCount() > 0)
        return true;
    // Without a network NetworkChanged is not run, so the buttons are set here. New is turned off
    // after EnableButtons, which could otherwise turn it on again.
    EnableButtons();
    SelectionChanged();
    newButton_->setEnabled(false);
    networkList_->setFocus();
    return false;
}

void ApmPointList::NetworkChanged() {
    apmList_->ClearList();
    StringList names;
    apms_.GetFieldValuesWhere(names, 0, {{pxAPMRecord::Index("Network"), Network()}});
    fill(*apmList_, names);
    apmList_->SetSelIndex(0);
    ApmChanged();
}

void ApmPointList::ApmChanged() {
    FillList();
    EnableButtons();
    SelectionChanged();
    if (apmList_->GetCount() <= 0)
        newButton_->setEnabled(false);
}

void ApmPointList::RestoreLastViewed() {
    if (!SelectStoredText(*networkList_, ini::profileString(Prefs, "Last Network Viewed", "", LastViewedSize)))
        networkList_->SetSelIndex(0);
    // The APM list must hold this network's APMs before the stored APM is looked for. If the
    // stored network is gone, the stored APM name is sought among the first network's APMs.
    NetworkChanged();
    if (!SelectStoredText(*apmList_, ini::profileString(Prefs, "Last APM Viewed", "", LastViewedSize)))
        apmList_->SetSelIndex(0);
    // NetworkChanged filled the points for the first APM; this fills them again for the one now
    // selected.
    ApmChanged();
}

void ApmPointList::SaveLastViewed() {
    ini::writeProfileString(Prefs, "Last APM Viewed", Apm());
    ini::writeProfileString(Prefs, "Last Network Viewed", Network());
}

void ApmPointList::CmOk() {
    SaveLastViewed();
    closeWindow(ui::IdOk);
}

void ApmPointList::SetupPointColumns(const char *lastColumn) {
    list_->Create();
    int column = 0;
    // Columns count from 0, so Name lands in column 2, where GetSelectedName reads it.
    for (const char *title : {"Network", "APM", "Name", lastColumn})
        list_->InsertColumn(column++, QString::fromUtf8(title), 100);
}

int ApmPointList::SetupPointList(bool showReader) {
    if (titleStatic_)
        titleStatic_->setText(QString::fromUtf8(titleText_));
    showControl(ReaderTextId, showReader);
    showControl(ReaderLabelId, showReader);
    if (!OperatorHasRight())
        editButton_->setText(QStringLiteral("&View..."));
    if (FillNetworks())
        RestoreLastViewed();
    return 0;
}

} // namespace orvessa
