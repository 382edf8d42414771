#pragma once
// PrefsDialog (608 "Database Preferences"): when the configuration programs' downloads go (now,
// or at the next connection of the networks) and the keypad index the panels are given, both in
// [Database Prefs] of the INI file that every program of the suite reads. OK writes both; a
// keypad index outside 0-255 is refused and nothing is written.
#include "platform/ui/dialog.h"

namespace orvessa {

class TNumEdit;

class PrefsDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 608;
    static constexpr int NowButton = 219, NextButton = 220, KeypadIndexEdit = 225, HelpButton = 9;
    static constexpr int kKeypadIndexLength = 4; // three digits
    static constexpr int kHighestKeypadIndex = 255;

    explicit PrefsDialog(QWidget *parent);
    ~PrefsDialog() override;

    TNumEdit *KeypadIndex() const { return keypadIndex_; }

protected:
    void setupWindow() override;
    void cmOk() override;

private:
    void CmHelp();

    TNumEdit *keypadIndex_;
};

// The dialog's resource table.
void RegisterPrefsDialogResource();

} // namespace orvessa
