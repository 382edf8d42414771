#pragma once
// CCTVSetupDialog: the CCTV command of an event response, an alarm number from 1 to 99 and a
// state, kept in the row's CCTV String as ten hexadecimal digits: "0586", the alarm as four
// digits, the state as two ("02" Set, "03" Reset, "04" Bypass, "05" Restore). It edits the
// row it is given; Cancel leaves the row as it was.
#include "common/pxtables/pxtables.h"
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

struct CctvCommand {
    int alarm = 1;
    int state = 2;
};

// The command a text holds: only ten hexadecimal digits beginning "0586" hold one, and only
// alarms 1-99; anything else reads as alarm 1 with Set.
CctvCommand ParseCctvCommand(const std::string &text);
// The text of alarm n and a state (0 when no state was chosen).
std::string CctvCommandText(int alarm, int state);

class CCTVSetupDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int AlarmId = 110, SetId = 106, ResetId = 107, BypassId = 108, RestoreId = 109;
    static constexpr int AlarmCount = 99;

    CCTVSetupDialog(QWidget *parent, pxExceptionRecord &row);

    void SetupWindow();
    // The command into the row's CCTV String, then closed with OK.
    void CmOk();

protected:
    void setupWindow() override { SetupWindow(); }
    void cmOk() override { CmOk(); }

private:
    pxExceptionRecord &row_;
};

} // namespace orvessa
