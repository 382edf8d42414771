/*
 * Shows a caller's occupancy record in a dialog and writes it back on OK. Setup fills the relay
 * list before loading the values, since the stored relay can be selected only among entries
 * already there. On OK the typed texts go through LeadingNumber and the maximum is checked before
 * the first write, so a refusal changes nothing. The record belongs to the caller and must outlive
 * the dialog.
 */
#include "hardware/apm/occupancy_dialog.h"

#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <cctype>
#include <limits>

namespace orvessa {

namespace {

constexpr int NumberEditSize = 5; // four digits and the terminator

} // namespace

std::int32_t LeadingNumber(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    // Capping at each digit keeps the next multiplication far inside long long, however many
    // digits follow: "99999999999" gives 2147483647, and "12ab" stops at 12.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(negative ? -value : value);
}

MaxOccupancyDialog::MaxOccupancyDialog(QWidget *parent, OccupancySettings *settings)
    : ui::Dialog(parent, (RegisterApmResources(), kOccupancyDialog)), settings_(settings) {
    new TNumEdit(this, MaximumId, NumberEditSize);
    new TNumEdit(this, StartingId, NumberEditSize);
    new ui::ComboBox(this, RelayId);
}

MaxOccupancyDialog::~MaxOccupancyDialog() { SetHelpContext(this, 0); }

void MaxOccupancyDialog::setupWindow() {
    ui::Dialog::setupWindow();
    auto *relay = control<ui::ComboBox>(RelayId);
    relay->ClearList();
    relay->AddString(QStringLiteral("2"));
    relay->AddString(QStringLiteral("4"));
    LoadValues();
    SetHelpContext(this, kApmHelpContext);
}

void MaxOccupancyDialog::LoadValues() {
    control<QLineEdit>(MaximumId)->setText(QString::number(settings_->maximum));
    control<QLineEdit>(StartingId)->setText(QString::number(settings_->starting));
    control<QCheckBox>(DisableEntryId)->setChecked(settings_->disableEntry);
    auto *relay = control<ui::ComboBox>(RelayId);
    // A stored relay missing from the list, such as the default 0, shows as "2", and OK then
    // stores 2.
    if (relay->SetSelString(QString::number(settings_->outputRelay)) < 0)
        relay->SetSelIndex(0);
}

void MaxOccupancyDialog::closeWindow(int code) {
    // Returning without the base call is what keeps the dialog open.
    if (code == ui::IdOk && !CanClose())
        return;
    ui::Dialog::closeWindow(code);
}

bool MaxOccupancyDialog::CanClose() {
    const auto number = [this](int id) { return LeadingNumber(control<QLineEdit>(id)->text().toStdString()); };
    const std::int32_t maximum = number(MaximumId);
    // The limit itself is accepted: with a limit of 500, 500 passes and 501 is refused.
    if (maximum > settings_->capacityLimit) {
        ProgramMessages().MessageBoxFromResource(this, kMessageOverCapacity, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    settings_->maximum = maximum;
    settings_->starting = number(StartingId);
    settings_->disableEntry = control<QCheckBox>(DisableEntryId)->isChecked();
    settings_->outputRelay = LeadingNumber(control<ui::ComboBox>(RelayId)->GetSelString().toStdString());
    return true;
}

} // namespace orvessa
