// The CCTV command of a response as the setup dialog writes and reads it: the ten digits
// written for an alarm and a state, read back as the dialog shows them, and texts that hold no
// command opening on alarm 1 with Set.
#include "hardware/responses/cctv_setup.h"
#include "platform/ui/list_controls.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

using D = CCTVSetupDialog;

// The dialog on a row with that text: the alarm and state buttons it opens with.
std::pair<std::string, int> opened(pxExceptionRecord &row) {
    CCTVSetupDialog dialog(nullptr, row);
    dialog.create();
    int checked = 0;
    for (int id : {D::SetId, D::ResetId, D::BypassId, D::RestoreId})
        if (dialog.control<QRadioButton>(id)->isChecked())
            checked = id;
    const std::string alarm = dialog.control<ui::ComboBox>(D::AlarmId)->GetSelString().toStdString();
    dialog.closeWindow(ui::IdCancel);
    return {alarm, checked};
}

pxExceptionRecord rowWith(const std::string &text) {
    pxExceptionRecord row;
    row.SetText("Name", "Gate Alarm");
    row.SetText("CCTV String", text);
    return row;
}

} // namespace

TEST(CctvSetup, OkWritesTheAlarmAndStateAndTheDialogReadsThemBack) {
    struct Case {
        const char *alarm;
        int button;
        const char *text;
    };
    const Case cases[] = {{"10", D::BypassId, "0586000A04"}, {"99", D::RestoreId, "0586006305"},
                          {"1", D::SetId, "0586000102"},     {"16", D::ResetId, "0586001003"}};
    for (const Case &c : cases) {
        pxExceptionRecord row = rowWith("");
        {
            CCTVSetupDialog dialog(nullptr, row);
            dialog.create();
            auto *alarms = dialog.control<ui::ComboBox>(D::AlarmId);
            EXPECT_EQ(alarms->GetCount(), 99);
            alarms->SetSelIndex(alarms->FindExactString(c.alarm));
            dialog.control<QRadioButton>(c.button)->setChecked(true);
            dialog.control<QAbstractButton>(ui::IdOk)->click();
            EXPECT_FALSE(dialog.isVisible()) << c.text;
        }
        EXPECT_STREQ(row.Text("CCTV String"), c.text);
        EXPECT_EQ(opened(row), std::make_pair(std::string(c.alarm), c.button)) << c.text;
    }
}

TEST(CctvSetup, TextsWithoutACommandOpenOnAlarmOneWithSet) {
    for (const char *text : {"", "gate", "0586", "0586000A", "0586000G04", "0587000A04", "0586000A0400"}) {
        pxExceptionRecord row = rowWith(text);
        EXPECT_EQ(opened(row), std::make_pair(std::string("1"), static_cast<int>(D::SetId))) << '"' << text << '"';
    }
    // An alarm the list does not offer would be written back as alarm 0; the state still reads.
    struct Case {
        const char *text, *alarm;
        int button;
    };
    const Case cases[] = {{"0586006405", "1", D::RestoreId},
                          {"0586000004", "1", D::BypassId},
                          {"0586000a09", "10", D::SetId},
                          {"0586000a00", "10", D::SetId}};
    for (const Case &c : cases) {
        pxExceptionRecord row = rowWith(c.text);
        EXPECT_EQ(opened(row), std::make_pair(std::string(c.alarm), c.button)) << c.text;
    }
}

TEST(CctvSetup, CancelLeavesTheRowAsItWas) {
    pxExceptionRecord row = rowWith("0586000A04");
    CCTVSetupDialog dialog(nullptr, row);
    dialog.create();
    dialog.control<ui::ComboBox>(D::AlarmId)->SetSelIndex(40);
    dialog.control<QRadioButton>(D::SetId)->setChecked(true);
    dialog.closeWindow(ui::IdCancel);
    EXPECT_STREQ(row.Text("CCTV String"), "0586000A04");
    EXPECT_STREQ(row.Text("Name"), "Gate Alarm");
}
