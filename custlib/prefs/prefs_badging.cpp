// The "Badging" page: whether badging is on, video capture, the designer and badge paths, and
// the badge templates, each one line "Template nn : text" of the template list.
#include "custlib/badging_settings.h"
#include "custlib/prefs/common_prefs_dialog.h"

#include "platform/ui/list_controls.h"

namespace orvessa {

using namespace prefs_ids;

namespace {

constexpr int VideoRadios[] = {VideoCameraRadio, TwainRadio, BitmapRadio};
constexpr int PathLimit = 128;

QString templateLabel(int slot) { return QString::asprintf("Template %02d : ", slot); }

} // namespace

void CommonPrefsDialog::SetupBadgingResponses() {
    respond(ExistsCheck, ui::Notify::Clicked, [this] { ApplyBadgingRules(); });
    respond(VideoEnableCheck, ui::Notify::Clicked, [this] { ApplyBadgingRules(); });
    respond(TemplateList, ui::Notify::SelectionChanged, [this] { EvTemplateSelChange(); });
    // A line edited in place shows in the template edit too, so that typing there next does
    // not put the line's old text back.
    respond(TemplateList, ui::Notify::Changed, [this] { EvTemplateSelChange(); });
    respond(TemplateEdit, ui::Notify::Changed, [this] { EvTemplateTextChange(); });
}

void CommonPrefsDialog::LoadBadgingPage() {
    SetChecked(ExistsCheck, badging_->GetExists());
    SetChecked(VideoEnableCheck, badging_->GetEnabled());
    SetChecked(ShowPictureCheck, badging_->GetPictureOnly());
    const int video = badging_->GetVideo();
    SetChecked(video == 1 || video == 2 ? VideoRadios[video] : VideoCameraRadio, true);

    nstring text;
    badging_->GetDesignerPath(text);
    SetText(DesignerPathEdit, QString::fromUtf8(text.Text()));
    badging_->GetBadgePath(text);
    SetText(BadgePathEdit, QString::fromUtf8(text.Text()));

    QStringList lines;
    for (int slot = 0; slot < ShownTemplates; ++slot) {
        badging_->GetTemplate(text, slot);
        lines << templateLabel(slot) + QString::fromUtf8(text.Text());
    }
    auto *list = control<ui::ListBox>(TemplateList);
    list->ClearList();
    list->AddStrings(lines);
    ApplyBadgingRules();
}

// Video capture needs badging; capture shows the picture, so "Show Picture" is then fixed on.
void CommonPrefsDialog::ApplyBadgingRules() {
    const bool exists = Checked(ExistsCheck);
    if (!exists) {
        SetChecked(VideoEnableCheck, false);
        SetChecked(ShowPictureCheck, false);
    }
    const bool video = Checked(VideoEnableCheck);
    if (video)
        SetChecked(ShowPictureCheck, true);
    for (int id : {VideoEnableCheck, BadgePathEdit, TemplateEdit, TemplateList})
        tabSheet_->EnableControl(id, exists);
    tabSheet_->EnableControl(ShowPictureCheck, exists && !video);
    for (int id : {VideoCameraRadio, TwainRadio, BitmapRadio, DesignerPathEdit})
        tabSheet_->EnableControl(id, video);
}

void CommonPrefsDialog::EvTemplateSelChange() {
    auto *list = control<ui::ListBox>(TemplateList);
    const int row = list->GetSelIndex();
    if (row < 0) {
        SetText(TemplateLabel, templateLabel(0));
        SetText(TemplateEdit, {});
        return;
    }
    const QString line = list->GetString(row);
    SetText(TemplateLabel, line.left(TemplateLabelLength));
    SetText(TemplateEdit, line.mid(TemplateLabelLength));
}

// The edit writes through to the selected line, as long as that line is still the one the
// edit was filled from.
void CommonPrefsDialog::EvTemplateTextChange() {
    auto *list = control<ui::ListBox>(TemplateList);
    const int row = list->GetSelIndex();
    if (row < 0)
        return;
    const QString label = list->GetString(row).left(TemplateLabelLength);
    if (label != Text(TemplateLabel))
        return;
    list->Lines().setText(row, label + Text(TemplateEdit));
    list->SetSelIndex(row);
}

void CommonPrefsDialog::ReadBadgingControls() {
    badging_->SetExists(Checked(ExistsCheck));
    badging_->SetEnabled(Checked(VideoEnableCheck));
    badging_->SetPictureOnly(Checked(ShowPictureCheck));
    int video = 0;
    for (int i = 0; i < 3; ++i)
        if (Checked(VideoRadios[i])) {
            video = i;
            break;
        }
    badging_->SetVideo(video);
    badging_->SetDesignerPath(Text(DesignerPathEdit).left(PathLimit).toUtf8().constData());
    badging_->SetBadgePath(Text(BadgePathEdit).left(PathLimit).toUtf8().constData());
    auto *list = control<ui::ListBox>(TemplateList);
    for (int slot = 0; slot < ShownTemplates && slot < list->GetCount(); ++slot)
        badging_->SetTemplate(list->GetString(slot).mid(TemplateLabelLength).toUtf8().constData(), slot);
}

} // namespace orvessa
