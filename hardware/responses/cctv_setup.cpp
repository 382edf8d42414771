/*
 * Translates between the CCTV command text in a response row and the alarm number and state shown
 * in a small dialog. Opening parses the text and falls back to defaults for what it cannot use; OK
 * builds a new text from the controls and stores it in the caller's row. The row is held by
 * reference, so it must outlive the dialog.
 */
#include "hardware/responses/cctv_setup.h"

#include "hardware/responses/response_resources.h"
#include "platform/ui/list_controls.h"

#include <QRadioButton>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orvessa {

namespace {

constexpr const char *Marker = "0586";
constexpr std::size_t CommandLength = 10;
constexpr int StateButtons[] = {CCTVSetupDialog::SetId, CCTVSetupDialog::ResetId, CCTVSetupDialog::BypassId,
                                CCTVSetupDialog::RestoreId};
constexpr int FirstState = 2; // Set

// The caller must have checked length and digits first, since std::stoul throws when it finds no
// number.
int hexValue(const std::string &text, std::size_t at, std::size_t count) {
    return static_cast<int>(std::stoul(text.substr(at, count), nullptr, 16));
}

} // namespace

CctvCommand ParseCctvCommand(const std::string &text) {
    CctvCommand command;
    const bool allHex = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
    // An empty text passes the all_of test, so the length check is what rejects it. For
    // "0586001103" the marker matches, the alarm is hexadecimal 0011, which is 17, and the state
    // is 3, Reset.
    if (text.size() != CommandLength || !allHex || hexValue(text, 0, 4) != 0x586)
        return command;
    const int alarm = hexValue(text, 4, 4);
    const int state = hexValue(text, 8, 2);
    // An alarm the list does not offer would be written back as alarm 0.
    if (alarm >= 1 && alarm <= CCTVSetupDialog::AlarmCount)
        command.alarm = alarm;
    if (state >= FirstState && state < FirstState + static_cast<int>(std::size(StateButtons)))
        command.state = state;
    return command;
}

std::string CctvCommandText(int alarm, int state) {
    char text[CommandLength + 1];
    // Alarm 17 with state 3 gives "0586", "00", "11", "0" and "3", ten characters in all; the
    // buffer has one more for the terminator.
    std::snprintf(text, sizeof text, "%s00%02X0%u", Marker, static_cast<unsigned>(alarm) & 0xFFu,
                  static_cast<unsigned>(state) % 10u);
    return text;
}

CCTVSetupDialog::CCTVSetupDialog(QWidget *parent, pxExceptionRecord &row)
    : ui::Dialog(parent, (RegisterResponseResources(), kCctvSetupDialog)), row_(row) {
    new ui::ComboBox(this, AlarmId);
}

void CCTVSetupDialog::SetupWindow() {
    ui::Dialog::setupWindow();
    const CctvCommand command = ParseCctvCommand(row_.Text("CCTV String"));
    auto *alarms = control<ui::ComboBox>(AlarmId);
    alarms->ClearList();
    for (int n = 1; n <= AlarmCount; ++n)
        alarms->AddString(QString::number(n));
    alarms->SetSelString(QString::number(command.alarm));
    // Parsing yields states 2 to 5 and nothing else, so the index stays within 0 to 3.
    control<QRadioButton>(StateButtons[command.state - FirstState])->setChecked(true);
}

void CCTVSetupDialog::CmOk() {
    const int alarm = control<ui::ComboBox>(AlarmId)->GetSelString().left(30).toInt();
    int state = 0;
    for (std::size_t i = 0; i < std::size(StateButtons); ++i)
        if (control<QRadioButton>(StateButtons[i])->isChecked())
            state = FirstState + static_cast<int>(i);
    row_.SetText("CCTV String", CctvCommandText(alarm, state));
    closeWindow(ui::IdOk);
}

} // namespace orvessa
