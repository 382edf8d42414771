/*
 * Lets the operator pick one card format and edit the text that describes it. The radio handlers
 * only change what the edit shows; CmOk moves the text into the caller's choice through its
 * setters, which keep the three flags consistent. The choice is held by pointer and must outlive
 * the dialog.
 */
#include "hardware/card_formats/card_format_dialog.h"

#include "dbshell/dialogs/dialog_help.h"
#include "hardware/apm/apm_resources.h"
#include "hardware/card_formats/wiegand_format.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace orvessa {

void CardFormatChoice::SetCustom(const std::string &text) {
    // An empty text turns into standard Wiegand with both texts cleared, which is how CmOk stores
    // that format too. A longer text is cut to the field: 61 characters become 60.
    standardWiegand = text.empty() ? 1 : 0;
    customWiegand = text.empty() ? 0 : 1;
    magStripe = 0;
    customFormat = text.substr(0, kCustomSize);
    magStripeFormat.clear();
}

void CardFormatChoice::SetMagStripe(const std::string &text) {
    standardWiegand = text.empty() ? 1 : 0;
    customWiegand = 0;
    magStripe = text.empty() ? 0 : 1;
    magStripeFormat = text.substr(0, kMagStripeSize);
    customFormat.clear();
}

CardFormatDialog::CardFormatDialog(QWidget *parent, CardFormatChoice *choice, int allowed)
    : ui::Dialog(parent, (RegisterApmResources(), kCardFormatDialog)), choice_(choice), allowed_(allowed) {
    respond(WiegandId, ui::Notify::Clicked, [this] { EvWiegand(); });
    respond(CustomId, ui::Notify::Clicked, [this] { EvCustomWiegand(); });
    respond(MagStripeId, ui::Notify::Clicked, [this] { EvMagStripe(); });
}

CardFormatDialog::~CardFormatDialog() { SetHelpContext(this, 0); }

bool CardFormatDialog::Checked(int id) const {
    const auto *radio = control<QRadioButton>(id);
    // The null test makes a missing control count as not checked.
    return radio && radio->isChecked();
}

void CardFormatDialog::setupWindow() {
    ui::Dialog::setupWindow();
    const struct {
        int id, bit;
        short flag;
        void (CardFormatDialog::*handler)();
    } formats[] = {{WiegandId, AllowWiegand, choice_->standardWiegand, &CardFormatDialog::EvWiegand},
                   {CustomId, AllowCustom, choice_->customWiegand, &CardFormatDialog::EvCustomWiegand},
                   {MagStripeId, AllowMagStripe, choice_->magStripe, &CardFormatDialog::EvMagStripe}};
    for (const auto &format : formats)
        control(format.id)->setEnabled((allowed_ & format.bit) != 0);
    // The first format that is both flagged and allowed wins. If the stored format is not allowed,
    // no button is checked and no handler runs.
    for (const auto &format : formats)
        if (format.flag == 1 && (allowed_ & format.bit) != 0) {
            // Checking by code gives no Qt click, so the handler is called directly, and after the
            // check because it tests the button itself.
            control<QRadioButton>(format.id)->setChecked(true);
            (this->*format.handler)();
            break;
        }
    SetHelpContext(this, kApmHelpContext);
}

// The edit takes what the record's field for the format holds.
void CardFormatDialog::ShowFormat(const std::string &label, const std::string &text, int limit) {
    auto *edit = control<QLineEdit>(FormatId);
    // The limit must be set before the text. Going from magnetic stripe to custom, a 45-character
    // text would otherwise be cut at the old limit of 30.
    edit->setMaxLength(limit);
    edit->setEnabled(true);
    edit->show();
    edit->setText(QString::fromStdString(text));
    control(FormatLabelId)->setEnabled(true);
    control<QLabel>(FormatLabelId)->setText(QString::fromStdString(label));
}

void CardFormatDialog::EvWiegand() {
    if (!Checked(WiegandId))
        return;
    auto *edit = control<QLineEdit>(FormatId);
    edit->setEnabled(false);
    edit->hide();
    edit->clear();
    control(FormatLabelId)->setEnabled(false);
    control<QLabel>(FormatLabelId)->clear();
}

void CardFormatDialog::EvCustomWiegand() {
    if (Checked(CustomId))
        ShowFormat("Custom Wiegand &Format ", choice_->customFormat, CardFormatChoice::kCustomSize);
}

void CardFormatDialog::EvMagStripe() {
    if (Checked(MagStripeId))
        ShowFormat("Magnetic Stripe &Format ", choice_->magStripeFormat, CardFormatChoice::kMagStripeSize);
}

void CardFormatDialog::CmOk() {
    const std::string text = control<QLineEdit>(FormatId)->text().toStdString();
    if (Checked(WiegandId)) {
        choice_->SetCustom("");
    } else if (Checked(CustomId)) {
        choice_->SetCustom(text);
        TWiegandFormat format;
        // A refused text leaves the dialog open for correction. An empty one is refused as well,
        // having 0 of the 19 arguments.
        if (!format.Parse(text.c_str())) {
            ui::messageBox(this, format.ErrorMessage().Text(), "Custom Format Error", ui::BoxOk);
            return;
        }
    } else if (Checked(MagStripeId)) {
        choice_->SetMagStripe(text);
    }
    // Names the base version on purpose: this class's closeWindow would call CmOk again without
    // end.
    ui::Dialog::closeWindow(ui::IdOk);
}

void CardFormatDialog::closeWindow(int code) {
    if (code == ui::IdOk)
        CmOk();
    else
        ui::Dialog::closeWindow(code);
}

} // namespace orvessa
