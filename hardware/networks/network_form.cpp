/*
 * Builds the network form's controls, fills its lists and keeps the baud rates, version note and
 * site code in step with the chosen protocol. CreateControls has to run first, because the control
 * pointers start out null and the fill methods use them unchecked. A change of protocol goes
 * through ProtocolChanged, which rebuilds the baud list and ends in SiteCodeState. The form keeps
 * no copy of the values shown but reads them from the dialog's controls.
 */
#include "hardware/networks/network_form.h"

#include "custlib/filtered_edits.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/networks/network_edit.h"
#include "hardware/networks/network_resources.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"

#include <QLabel>
#include <QLineEdit>

namespace orvessa {

namespace {

using E = NetworkEdit;

QString qs(const std::string &text) { return QString::fromStdString(text); }

const char *versionNote(const std::string &protocol) {
    if (protocol == "4420e")
        return "Version 3.0+";
    if (protocol == "4420p")
        return "Version 4.0+";
    if (protocol == "4420k")
        return "Version 5.0+";
    return "";
}

} // namespace

// An empty text is turned away first because every line begins with it. The match is by beginning,
// so "4420" finds its own line only when that is listed ahead of "4420e".
bool SelectNetworkText(ui::ComboBox &box, const std::string &text) {
    return !text.empty() && box.SetSelString(qs(text)) >= 0;
}

void SelectNetworkTextOrFirst(ui::ComboBox &box, const std::string &text) {
    if (!SelectNetworkText(box, text))
        box.SetSelIndex(0);
}

void NetworkForm::CreateControls() {
    name_ = new TNameEdit(&dialog_, E::NameId, 31);
    schedule_ = new TpxBox<ui::ComboBox, StringList>(&dialog_, E::ScheduleId, schedules_);
    protocol_ = new ui::ComboBox(&dialog_, E::ProtocolId);
    siteCode_ = new TNumEdit(&dialog_, E::SiteCodeId, 11);
    description_ = new TMultiLineEdit(&dialog_, E::DescriptionId, 251);
    // Four lines show: the form's three sections below it must stay on the screen.
    description_->setMaximumHeight(description_->fontMetrics().lineSpacing() * 4 + 12);
    type_ = new ui::ComboBox(&dialog_, E::TypeId);
    comPort_ = new TpxBox<ui::ComboBox, StringList>(&dialog_, E::ComPortId, ports_);
    baudRate_ = new ui::ComboBox(&dialog_, E::BaudRateId);
    portNumber_ = new TNumEdit(&dialog_, E::PortNumberId, 5);
    timeZone_ = new ui::ComboBox(&dialog_, E::TimeZoneId);
    dialOut_ = new TNameEdit(&dialog_, E::DialOutId, 21);
    // The dial-out string is kept in capitals, as typed or pasted.
    QObject::connect(dialOut_, &QLineEdit::textEdited, dialOut_, [edit = dialOut_](const QString &text) {
        // textEdited comes only from the user's edits, so the setText here does not call this
        // again. It does move the cursor to the end, hence the position saved first.
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
}

void NetworkForm::FillProtocols() {
    // A setting of 4410 lists both old entries, 4420 only "4420", and 0 or anything above 4420
    // neither. The list is not cleared first, so a second call would double it.
    const int oldPanels = ini::profileInt("Database Prefs", "Old Panels", 0);
    if (oldPanels != 0 && oldPanels <= 4410)
        protocol_->AddString(OldPanelsProtocol);
    if (oldPanels != 0 && oldPanels <= 4420)
        protocol_->AddString("4420");
    for (const char *protocol : {"4420e", "4420p", "4420k"})
        protocol_->AddString(protocol);
}

void NetworkForm::FillTimeZones(int count) {
    timeZone_->ClearList();
    for (int i = 0; i < count; ++i)
        timeZone_->AddString(qs(res::loadString(kFirstTimeZoneString + i)));
}

void NetworkForm::FillBaudRates(int top) {
    baudRate_->ClearList();
    // Each rate doubles the last: a top of 9600 gives 300, 600, 1200, 2400, 4800 and 9600, and a
    // top below 300 leaves the list empty.
    for (int rate = LowestBaudRate; rate <= top; rate *= 2)
        baudRate_->AddString(QString::number(rate));
}

void NetworkForm::ProtocolChanged(int top, const std::string &fallbackBaud) {
    // Read before the refill clears the list. With 9600 shown and a top of 4800, the fallback is
    // tried next and then 300, the first line.
    const std::string remembered = Text(E::BaudRateId);
    FillBaudRates(top);
    if (!SelectNetworkText(*baudRate_, remembered))
        SelectNetworkTextOrFirst(*baudRate_, fallbackBaud);
    dialog_.control<QLabel>(E::VersionId)->setText(versionNote(Text(E::ProtocolId)));
    SiteCodeState();
}

void NetworkForm::SiteCodeState() {
    if (Text(E::ProtocolId) == "4420k") {
        Enable(E::NoSiteCodeId, true);
        if (Checked(E::NoSiteCodeId)) {
            siteCode_->setText("*");
            Enable(E::SiteCodeId, false);
        } else {
            // Only the "*" that stands for the ticked box is cleared; a typed code stays.
            if (siteCode_->text() == "*")
                siteCode_->clear();
            Enable(E::SiteCodeId, true);
        }
        return;
    }
    Check(E::NoSiteCodeId, false);
    Enable(E::NoSiteCodeId, false);
    Enable(E::SiteCodeId, true);
}

std::string NetworkForm::Text(int id) const { return ControlText(dialog_, id); }

bool NetworkForm::Checked(int id) const { return ControlChecked(dialog_, id); }

void NetworkForm::Check(int id, bool on) { CheckControl(dialog_, id, on); }

// A group box holds its controls in this window layer: disabled, it would take them along.
// The captions of the boxes therefore stay as they are.
void NetworkForm::Enable(int id, bool on) {
    if (QWidget *w = dialog_.control(id))
        w->setEnabled(on);
}

} // namespace orvessa
