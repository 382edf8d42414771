#include "custlib/prefs/common_prefs_dialog.h"

#include "common/event_prefs.h"
#include "custlib/badging_settings.h"
#include "custlib/access_frame.h"
#include "custlib/check_list_box.h"
#include "custlib/edit_list.h"
#include "custlib/filtered_edits.h"
#include "custlib/prefs/prefs_layout.h"
#include "common/names.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

namespace orvessa {

using namespace prefs_ids;

namespace {

// The dialog's texts: the priority names and the print set-up failures (the common print
// dialog of the platform reports only the missing printer, 2009).
const res::StringEntry PrefsStrings[] = {
    {391, "Urgent"},
    {392, "High"},
    {393, "Medium"},
    {394, "Low"},
    {2006, "Printer driver initialization failed"},
    {2007, "Initialization failure"},
    {2008, "Failure to load device driver"},
    {2009, "No Default printer.  Use control panel to install and select a default printer."},
    {2010, "No printer drivers found"},
    {2011, "Failed to parse win.ini"},
    {2012, "win.ini does not contain entry for requested printer"},
    {2013, "Failed to load required resources"},
    {2014, "Print Setup error"},
};

// An edit's limit holds what the user types. A stored value longer than that shows whole, as
// the platform's edits show text put into them, so that OK writes it back as it was (a host
// name longer than the 40 typed characters is kept, not cut); once the user's editing brings
// the text within the limit, the limit holds again.
constexpr const char *TypingLimitProperty = "orvessaTypingLimit";

void showWhole(QLineEdit *edit, const QString &text) {
    if (!edit->property(TypingLimitProperty).isValid()) {
        edit->setProperty(TypingLimitProperty, edit->maxLength());
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
            const int limit = edit->property(TypingLimitProperty).toInt();
            if (edit->text().size() <= limit)
                edit->setMaxLength(limit);
        });
    }
    edit->setMaxLength(std::max(edit->property(TypingLimitProperty).toInt(), static_cast<int>(text.size())));
    edit->setText(text);
}

constexpr const char *PageTitles[PageCount] = {"General", "Events", "Badging", "Daylight Savings", "Auto Archiving"};
constexpr int TabbedPages = 3;

} // namespace

CommonPrefsDialog::CommonPrefsDialog(QWidget *parent) : ui::Dialog(parent, PrefsFrameResource()), badging_(std::make_unique<TBadgingSettings>()) {
    res::registerStrings(PrefsStrings);
    tabSheet_ = new TTabSheet(this, TabControl);
    QWidget *panels = BuildPrefsPanels(*this, pageControls_);
    new TCheckListBox(this, ConnectedLoopsList);
    new TEditList(this, TemplateList);
    new TNumEdit(this, AutoAckEdit, 6);
    new TDateEdit(this, DstDateEdit, 11);
    new TimeEdit(this, DstTimeEdit, 6);
    FinishPrefsPanels(*this, panels);
    networked_ = ini::profileInt(IniVocabulary[IV_Network], "Networked", 0) != 0;

    respond(TabControl, ui::Notify::SelectionChanged, [this] { EvTabSelChange(); });
    respond(HelpButton, ui::Notify::Clicked,
            [] { ui::showHelp({HelpFile, ui::HelpCommand::Context, HelpContext, {}}); });
    SetupEventResponses();
    SetupBadgingResponses();
    for (int id : {FrequencyCombo, DayOfWeekCombo, DayOfMonthCombo, HourCombo})
        respond(id, ui::Notify::SelectionChanged, [this] { UpdateArchiveDisplay(); });
}

CommonPrefsDialog::~CommonPrefsDialog() = default;

const char *CommonPrefsDialog::PageTitle(int index) { return PageTitles[index]; }

void CommonPrefsDialog::BuildTabs() {
    for (int i = 0; i < PageCount; ++i) {
        const int page = i + 1;
        tabSheet_->AddPage(QString::fromLatin1(PageTitles[i]), page, i < TabbedPages);
        for (int id : pageControls_[static_cast<std::size_t>(i)])
            tabSheet_->AddControl(page, id, true, true);
    }
}

void CommonPrefsDialog::setupWindow() {
    BuildTabs();
    LoadAutoArchivePrefs();
    LoadEventPrefs();
    schedule_ = ClientAutoArchivePrefs();
    LoadEventPage();
    LoadArchivePage();
    LoadGeneralPage();
    LoadBadgingPage();
    LoadDaylightPage();
    UpdateArchiveDisplay();
    SetText(TemplateLabel, QStringLiteral("Template 00 : "));
    SetText(TemplateEdit, {});
    control<TEditList>(TemplateList)->SetProtectedLength(TemplateLabelLength);

    tabSheet_->setCurrentIndex(0);
    tabSheet_->ShowPage(0);
    if (auto *retry = control<QLineEdit>(DialupRetryEdit)) {
        retry->setFocus(Qt::OtherFocusReason);
        retry->selectAll();
    }
    SetHelpProperty(HelpContext);
    ui::Dialog::setupWindow();
}

void CommonPrefsDialog::EvTabSelChange() { tabSheet_->ShowPage(tabSheet_->currentIndex()); }

// Every write is tried: what the file takes is kept, and a refusal fails the save.
bool CommonPrefsDialog::SaveSettings() {
    bool written = SaveGeneralPage();
    ReadEventControls();
    ReadAutoArchiveControls();
    written = SaveAutoArchiveSchedule() && written;
    ReadBadgingControls();
    written = SaveEventPrefs() && written;
    written = badging_->Save() && written;
    if (!ToldWhenRefused(written))
        return false;
    SetHelpProperty(0);
    return true;
}

bool CommonPrefsDialog::ToldWhenRefused(bool written) {
    if (written)
        return true;
    const std::string text = "The preferences could not be written to " + ini::mainIniPath().string() + ".";
    std::fprintf(stderr, "orvessa: Preferences: %s\n", text.c_str());
    ui::messageBox(this, text, "Preferences", ui::BoxOk | ui::BoxIconStop);
    return false;
}

// OK writes the schedule as well: kept only in the client's store, a change was lost as soon
// as the dialog opened again (it loads the file) or the station restarted. A changed schedule
// plans its next archive anew; an unchanged one keeps the time already planned, so an archive
// that is due is not skipped.
bool CommonPrefsDialog::SaveAutoArchiveSchedule() {
    AutoArchivePrefs &store = ClientAutoArchivePrefs();
    const bool changed = scheduleUnwritten_ || store.GetFrequency() != schedule_.GetFrequency() ||
                         store.GetDayOfWeek() != schedule_.GetDayOfWeek() ||
                         store.GetDayOfMonth() != schedule_.GetDayOfMonth() || store.GetHour() != schedule_.GetHour();
    store = schedule_;
    if (!changed)
        return true;
    scheduleUnwritten_ = !SaveAutoArchivePrefs(store);
    return !scheduleUnwritten_;
}

bool CommonPrefsDialog::canClose() { return closingCode_ == ui::IdOk ? SaveSettings() : true; }

void CommonPrefsDialog::closeWindow(int code) {
    closingCode_ = code;
    SetHelpProperty(0);
    ui::Dialog::closeWindow(code);
}

// F1 looks for the property on the control and on its parent; our controls sit in panels
// and sections, so those carry it as well as the dialog.
void CommonPrefsDialog::SetHelpProperty(std::uint32_t context) { SetDialogHelpProperty(this, HelpProperty, context); }

bool CommonPrefsDialog::Checked(int id) const {
    auto *b = control<QAbstractButton>(id);
    return b && b->isChecked();
}

void CommonPrefsDialog::SetChecked(int id, bool on) {
    if (auto *b = control<QAbstractButton>(id))
        b->setChecked(on);
}

QString CommonPrefsDialog::Text(int id) const {
    if (auto *e = control<QLineEdit>(id))
        return e->text();
    if (auto *l = control<QLabel>(id))
        return l->text();
    return {};
}

void CommonPrefsDialog::SetText(int id, const QString &text) {
    if (auto *e = control<QLineEdit>(id))
        showWhole(e, text);
    else if (auto *l = control<QLabel>(id))
        l->setText(text);
}

} // namespace orvessa
