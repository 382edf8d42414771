// Up-down controls in dialogs: the dialog sets range, position and increment without being
// told; each change the user makes is told once by id, and the position stays in the range.
#include "platform/ui/dialog.h"
#include "platform/ui/up_down.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa::ui;

namespace {

// Tells apart what the program sets from what the user changes. A dialog built from this resource
// holds one up-down control and appends the control's position to told whenever Notify::Changed
// arrives for id 901. The tests then drive the control from both sides: SetPosition and SetRange
// act for the program and must leave told as it was, while steps and typed keys act for the user
// and must add an entry. Every test builds its own SpeedDialog, so told starts empty.
const DialogResource speedResource{
    900,
    "Speed",
    {
        {IdNone, ControlKind::Label, "Trace Speed (ms):"},
        {901, ControlKind::UpDown},
        {IdOk, ControlKind::DefaultButton, "OK"},
    }};

class SpeedDialog : public Dialog {
public:
    SpeedDialog() : Dialog(nullptr, speedResource) {
        // Range and increment come before the response is registered, so told covers what happens
        // after construction.
        upDown()->SetRange(0, 3000);
        upDown()->SetIncrement(5);
        respond(901, Notify::Changed, [this] { told.push_back(upDown()->GetPosition()); });
    }
    UpDown *upDown() { return control<UpDown>(901); }
    std::vector<int> told;
};

} // namespace

TEST(UpDowns, TheDialogsOwnSettingsAreNotToldAndStayInTheRange) {
    SpeedDialog d;
    UpDown *u = d.upDown();
    ASSERT_NE(u, nullptr);
    struct Case {
        const char *name;
        int set;
        int position;
    };
    for (const Case &c : {Case{"inside", 10, 10}, Case{"the top", 3000, 3000}, Case{"past the top", 3001, 3000},
                          Case{"below the bottom", -5, 0}}) {
        u->SetPosition(c.set);
        EXPECT_EQ(u->GetPosition(), c.position) << c.name;
    }
    // The last case left the position at 0, which lies within 0 to 100 and stays; the 500 set next
    // is brought down to the new top.
    u->SetRange(0, 100);
    EXPECT_EQ(u->GetPosition(), 0);
    u->SetPosition(500);
    EXPECT_EQ(u->GetPosition(), 100) << "kept within a new range";
    EXPECT_TRUE(d.told.empty()) << "nothing the dialog did itself is told";
}

TEST(UpDowns, EachStepOfTheUserIsToldOnceWithTheNewPosition) {
    SpeedDialog d;
    UpDown *u = d.upDown();
    u->SetPosition(10);
    u->stepUp();
    u->stepUp();
    u->stepDown();
    // From 10 with an increment of 5: up to 15, up to 20, back down to 15.
    EXPECT_EQ(d.told, (std::vector<int>{15, 20, 15})) << "steps of the increment";
    u->SetPosition(3000);
    // The three steps above are still in told, so it is emptied to let the next check speak for
    // the step at the top alone.
    d.told.clear();
    u->stepUp();
    EXPECT_TRUE(d.told.empty()) << "no step past the top";
    EXPECT_EQ(u->GetPosition(), 3000);

    d.show();
    u->SetPosition(0);
    QLineEdit *typed = u->findChild<QLineEdit *>();
    ASSERT_NE(typed, nullptr);
    // With the old text selected, the typed digits replace it instead of being added to it.
    typed->selectAll();
    QTest::keyClicks(typed, "250");
    EXPECT_TRUE(d.told.empty()) << "nothing while the number is typed";
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(d.told, std::vector<int>{250}) << "one notification for the typed number";
}
