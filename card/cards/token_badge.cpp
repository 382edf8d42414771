// The card editor's badge page and picture: the template box, the card's picture or the company
// logo, Get Video and Print Badge through the badge designer, the wait for the end of a capture,
// and the badge row written with the card.
#include "card/badge/badging.h"
#include "card/cards/picture_control.h"
#include "card/cards/token_edit.h"
#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/image/image.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_registry.h"
#include "platform/paths/paths.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <QTimerEvent>
#include <cstdio>

namespace orvessa {

namespace {

constexpr std::size_t TemplateBuffer = 31, LogoBuffer = 129;
constexpr int NumberInPoll = 16; // characters of the number edit the poll reads

// Prints a numeric field without decimals, 12 as "12", so that it can match the number that starts
// a template line.
std::string keyText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

} // namespace

// ---- filling the page ----

void TokenEdit::FillTemplateBox(ui::ComboBox *box, const TBadgingSettings &badge, const std::string &wanted) {
    box->ClearList();
    for (int slot = 0; slot < TBadgingSettings::TemplateSlots; ++slot) {
        nstring name;
        // Slots without a template are left out, so a position in the box is not a slot number:
        // with only slots 0 and 3 filled, position 1 reads "3 - ...". The number in the text is
        // what identifies the template.
        if (badge.GetTemplate(name, slot))
            box->AddString(QString::number(slot) + QStringLiteral(" - ") + QString::fromUtf8(name.Text()));
    }
    const int found = box->FindString(QString::fromStdString(wanted), 0);
    // A wanted text that is not listed falls back to the first line.
    box->SetSelIndex(found >= 0 ? found : 0);
}

void TokenEdit::FillTemplates() {
    FillTemplateBox(control<ui::ComboBox>(TemplateId), badgeSettings_,
                    ini::profileString("Card", "Template", "0 - sample", TemplateBuffer));
}

// By the number and its " - ": a row of template 1 is not template 12's.
void TokenEdit::SelectTemplate(const std::string &number) {
    auto *box = control<ui::ComboBox>(TemplateId);
    int found = box->FindString(QString::fromStdString(number + " - "), 0);
    if (found < 0)
        found = box->AddString(QString::fromStdString(number + " - ????"));
    box->SetSelIndex(found);
}

void TokenEdit::FillBadgePart() {
    // Comes first, since SelectTemplate below searches the filled box.
    FillTemplates();
    const std::string number = number_->text().toStdString();
    TBadging *badging = ProgramBadging();
    if (badging)
        badging->SelectRecord(mode_ == ModeNew ? "0" : number.c_str());
    pxBadgeRecord row;
    // A card without a number has no badge row (Datakey 0 is card 0's).
    if (!badging || number.empty() || !badging->FindBadge(number.c_str(), row)) {
        // RecordNotFound is not a path here but a marker: LoadPicture compares against it and
        // shows it as the text without opening a file.
        LoadPicture(RecordNotFound, CardPicture::Pcx);
        return;
    }
    SelectTemplate(keyText(row.Number("Template")));
    ShowPicture(row);
}

// Takes one or two leading digits: "3 - Staff" gives "3", "12 - Staff" gives "12", and a text that
// starts with no digit gives "0".
std::string TokenEdit::TemplateNumber(const std::string &text) {
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    if (!digit(0))
        return "0";
    return text.substr(0, digit(1) ? 2 : 1);
}

std::string TokenEdit::TemplateNumber() const {
    const auto *box = control<ui::ComboBox>(TemplateId);
    return TemplateNumber(box ? box->GetText().toStdString() : std::string());
}

bool TokenEdit::HasBadgeRow(const std::string &number) const {
    TBadging *badging = ProgramBadging();
    pxBadgeRecord row;
    return badging && !number.empty() && badging->FindBadge(number.c_str(), row);
}

// ---- the picture ----

void TokenEdit::ShowPicture(const pxBadgeRecord &row) {
    const std::string name = row.Text("PhotoFile");
    std::string path;
    // Without a name the path stays empty, and LoadPicture shows the text for no image.
    if (!name.empty()) {
        picture_->setText(QString());
        if (badgeSettings_.GetExists())
            if (TBadging *badging = ProgramBadging()) {
                path = badging->PicturePath(row);
                // An empty path alone is not an error: a bare name without a path falls through to
                // the text for no image. Only a name that is not bare is shown as an error, and
                // the old picture is cleared so that the text can be seen.
                if (path.empty() && !IsBarePictureName(name)) {
                    // Another program wrote it; it names no file of the picture folder.
                    pictures_->Clear();
                    picture_->setText(QString::fromStdString("IMAGE ERROR.\n\n" + name));
                    return;
                }
            }
    }
    LoadPicture(path, CardPicture::Pcx);
}

void TokenEdit::LoadPicture(const std::string &path, int kind) {
    if (path.empty() || path == RecordNotFound) {
        picture_->setText(QString::fromUtf8(path.empty() ? NoImage : RecordNotFound));
        // The control paints its text only while no image is attached, so the old picture has to
        // go for the text to appear.
        pictures_->Clear();
        picture_->update();
        return;
    }
    // Another kind leaves both the text and the picture as they were.
    if (kind != CardPicture::Bmp && kind != CardPicture::Pcx)
        return;
    picture_->setText(QString());
    const int result = pictures_->Load(path, kind);
    // Load has already detached the old picture when it fails, so the message set here is visible.
    if (result == image::kFileNotFound)
        picture_->setText(QString::fromStdString("IMAGE NOT FOUND.\n\n" + path));
    else if (result != image::kImageOk)
        picture_->setText(QString::fromStdString("IMAGE ERROR.\n\n" + path));
}

// The logo is left out only when badging exists and is set to pictures only.
bool TokenEdit::ShowLogo() const { return !badgeSettings_.GetExists() || !badgeSettings_.GetPictureOnly(); }

void TokenEdit::LoadLogo() {
    const std::string logo = ini::profileString("Database Prefs", "CLogoFile", "C:\\cordex32\\clogo.bmp", LogoBuffer);
    // An empty setting skips the path conversion, so LoadPicture still sees it as empty.
    LoadPicture(logo.empty() ? logo : paths::hostPath(logo), CardPicture::Bmp);
}

// ---- Get Video, Print Badge ----

void TokenEdit::EnableBadgeButtons(bool on) {
    for (int id : {GetVideoId, PrintBadgeId})
        if (QWidget *button = control(id))
            button->setEnabled(on);
}

// First half of both badge commands: check the input, save the card, select it in the designer,
// then post the message that does the work. The buttons stay disabled over that gap, and
// EvCaptureBadge or EvPrintBadge enables them again. A path that returns without posting must
// enable them itself.
void TokenEdit::StartBadgeCommand(std::uint32_t message) {
    if (number_->text().isEmpty() || name_->text().isEmpty()) {
        ui::messageBox(this, "You need a card number and a name", "Error", ui::BoxOk);
        return;
    }
    EnableBadgeButtons(false);
    // The order matters: with badging switched off the card is not saved.
    if (!badgeSettings_.GetEnabled() || !SaveFirst(false)) {
        EnableBadgeButtons(true);
        return;
    }
    if (TBadging *badging = ProgramBadging())
        badging->SelectRecord(number_->text().toStdString().c_str());
    // Posted rather than called, so the work starts from event() after this handler has returned.
    ui::postMessage(this, message);
}

void TokenEdit::CmGetVideo() { StartBadgeCommand(MsgCaptureBadge); }

void TokenEdit::CmPrintBadge() { StartBadgeCommand(MsgPrintBadge); }

void TokenEdit::EvCaptureBadge() {
    if (badgeSettings_.GetExists()) {
        if (TBadging *badging = ProgramBadging())
            badging->Capture();
        // From here the timer polls for the end of the capture; EvTimer stops it once the capture
        // window is gone.
        timers_.set(CaptureTimerId, CaptureTimerPeriod);
    }
    EnableBadgeButtons(true);
}

void TokenEdit::EvPrintBadge() {
    if (badgeSettings_.GetExists())
        if (TBadging *badging = ProgramBadging())
            badging->Print();
    EnableBadgeButtons(true);
}

// The capture window of the source the designer captures from.
std::string TokenEdit::CaptureWindowTitle() const {
    const TBadging *badging = ProgramBadging();
    // The designer's own settings go before the dialog's copy, which serves only when there is no
    // designer. A value other than 1 or 2 means the video window.
    const int video = badging ? badging->Settings().GetVideo() : badgeSettings_.GetVideo();
    return video == 1 ? "TWAIN Capture Window" : video == 2 ? "Bitmap Capture Window" : "Video Capture Window";
}

void TokenEdit::EvTimer(int id) {
    if (id != CaptureTimerId || !badgeSettings_.GetExists())
        return;
    if (ipc::findWindow("", CaptureWindowTitle()))
        return; // the capture is still open
    // Stopped before the row is read, so one capture refreshes the picture once. If no row is
    // found, the picture on show stays.
    timers_.kill(CaptureTimerId);
    const std::string number = number_->text().left(NumberInPoll).toStdString();
    pxBadgeRecord row;
    if (TBadging *badging = ProgramBadging(); badging && !number.empty() && badging->FindBadge(number.c_str(), row))
        ShowPicture(row);
}

bool TokenEdit::event(QEvent *event) {
    if (event->type() == ui::MessageEvent::eventType()) {
        const auto *message = static_cast<ui::MessageEvent *>(event);
        if (message->number() == MsgCaptureBadge) {
            EvCaptureBadge();
            return true;
        }
        if (message->number() == MsgPrintBadge) {
            EvPrintBadge();
            return true;
        }
    }
    // Other events, and messages with other numbers, go on to the base class.
    return EditDialog::event(event);
}

void TokenEdit::timerEvent(QTimerEvent *event) {
    // Translates Qt's timer id into the dialog's own; a negative result means the timer is not one
    // of timers_ and belongs to the base class.
    const int id = timers_.idFor(event->timerId());
    if (id < 0) {
        EditDialog::timerEvent(event);
        return;
    }
    EvTimer(id);
}

// ---- the badge row of a stored card ----

void TokenEdit::UpdateBadge(const pxCardRecord &stored, const pxCardRecord &row) {
    QWidget *ok = control(ui::IdOk), *cancel = control(ui::IdCancel);
    // The states are remembered so that restoring them does not enable a button that was disabled
    // before. Both buttons stay off during the write, which keeps the dialog from being closed or
    // confirmed a second time meanwhile.
    const bool okWas = ok && ok->isEnabled(), cancelWas = cancel && cancel->isEnabled();
    for (QWidget *w : {ok, cancel})
        if (w)
            w->setEnabled(false);
    {
        WaitCursor wait;
        // The misc row is moved whether or not there is a designer; only the badge row depends on
        // one.
        MoveMiscRow(stored, row);
        const std::string current = TemplateNumber();
        if (TBadging *badging = ProgramBadging())
            badgeWritten_ = badging->UpdateBadge(stored, oldTemplate_.c_str(), row, current.c_str(), mode_ == ModeNew,
                                                 badgeWritten_);
        // Moves on only after a successful write, so the next call passes the template last
        // written as the old one.
        if (badgeWritten_)
            oldTemplate_ = current;
    }
    if (ok)
        ok->setEnabled(okWas);
    if (cancel)
        cancel->setEnabled(cancelWas);
    // Must come after the buttons are restored, or Cancel would be enabled again.
    if (mode_ == ModeNew && badgeWritten_) {
        // The designer knows the card under this number now.
        number_->setEnabled(false);
        if (cancel)
            cancel->setEnabled(false);
    }
}

} // namespace orvessa
