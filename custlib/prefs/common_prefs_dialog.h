#pragma once
// The station's Preferences: network names and auto-logoff, how events are shown, the event
// log printer, and the badging settings with their templates, on tab pages of one dialog.
// The values live in the main INI file; the event and auto-archive values are the monitoring
// client's preferences, reloaded when the dialog opens and written back on OK.
#include "common/auto_archive_prefs.h"
#include "custlib/tab_sheet.h"
#include "custlib/prefs/prefs_ids.h"
#include "platform/ui/dialog.h"

#include <array>
#include <memory>
#include <vector>

namespace orvessa {

class TBadgingSettings;

class CommonPrefsDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 514;
    static constexpr const char *HelpProperty = "BravocHelp";
    // The length of a template line's label, "Template 00 : ".
    static constexpr int TemplateLabelLength = 14;
    static constexpr int ShownTemplates = 32;

    explicit CommonPrefsDialog(QWidget *parent);
    ~CommonPrefsDialog() override;

    virtual void BuildTabs();
    // OK: writes every setting; always true.
    virtual bool SaveSettings();
    virtual void EvTabSelChange();
    // Page 5 into the dialog's copy of the schedule (the client's own takes it on OK, so
    // Cancel leaves it as it was); page 2 into the client's event preferences.
    virtual void ReadAutoArchiveControls();
    virtual void ReadEventControls();

    void closeWindow(int code) override;

    TTabSheet &TabSheet() { return *tabSheet_; }

protected:
    void setupWindow() override;
    bool canClose() override;

    // For a station's own form of the dialog: the page titles and each page's controls (its
    // panel first), index 0 for page 1.
    static const char *PageTitle(int index);
    const std::vector<int> &PageControls(int index) const { return pageControls_[static_cast<std::size_t>(index)]; }
    bool Networked() const { return networked_; }
    TBadgingSettings &Badging() { return *badging_; }
    // The host and client names (when networked), then the auto-logoff time-out. These and
    // the writes below answer true when every key was written.
    bool SaveGeneralPage();
    void ReadBadgingControls();
    bool SaveAutoArchiveSchedule();
    // A save whose writes the INI file refused fails: the user is told, and the dialog stays
    // open. Answers written.
    bool ToldWhenRefused(bool written);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    QString Text(int id) const;
    void SetText(int id, const QString &text);
    void SetHelpProperty(std::uint32_t context);

private:
    // Page 1.
    void LoadGeneralPage();
    void LoadConnectedLoops();
    // Page 2.
    void LoadEventPage();
    void SetupEventResponses();
    void EvColorChosen(StoredColor color);
    void EvColorPriorityChange();
    void CheckColorRadio(StoredColor color, bool blackForOthers);
    void EvBeepClicked(int box);
    void CmPrintSetup();
    int SelectedPriorityString() const;
    // Page 3.
    void LoadBadgingPage();
    void SetupBadgingResponses();
    void ApplyBadgingRules();
    void EvTemplateSelChange();
    void EvTemplateTextChange();
    // Pages 4 and 5.
    void LoadDaylightPage();
    void LoadArchivePage();
    void UpdateArchiveDisplay();

    TTabSheet *tabSheet_ = nullptr;
    std::array<std::vector<int>, prefs_ids::PageCount> pageControls_;
    // moc cannot read the value types' headers, so the settings are held by pointer.
    std::unique_ptr<TBadgingSettings> badging_;
    bool networked_ = false;
    std::array<StoredColor, 4> colors_{};
    AutoArchivePrefs schedule_;
    bool scheduleUnwritten_ = false; // changed, and refused by the file at the last OK
    int closingCode_ = 0;
};

} // namespace orvessa
