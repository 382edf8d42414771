// Scroll bars in dialogs: each user action is one step of its kind, taken only inside the bar's
// range and told to the dialog by id; a value shown beside its bar sits on the bar's row.
#include "platform/ui/dialog.h"
#include "platform/ui/scroll_bar.h"

#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <vector>

using namespace orvessa::ui;

namespace {

// The order of the entries matters: one marked StyleBeside is placed next to the entry just before
// it, so 802 belongs to bar 801 and 811 to radio button 810.
const DialogResource levelResource{
    800,
    "Levels",
    {
        {IdNone, ControlKind::Label, "Brightness"},
        {801, ControlKind::ScrollBar},
        {802, ControlKind::Text, "0", StyleBeside, 0, 40},
        {810, ControlKind::RadioButton, "", StyleNone},
        {811, ControlKind::Text, "Fill the page", StyleBeside},
        {IdOk, ControlKind::DefaultButton, "OK"},
    }};

struct Step {
    ScrollCode code;
    int position;
    // Lets whole vectors of steps be compared, so a missing, extra or reordered notification fails
    // the test.
    bool operator==(const Step &) const = default;
};

class LevelDialog : public Dialog {
public:
    LevelDialog() : Dialog(nullptr, levelResource) {
        bar()->SetRange(0, 63);
        // Code and position are read from the bar during the notification, so each recorded step
        // shows the position the dialog would see at that moment.
        respond(801, Notify::Scrolled, [this] { steps.push_back({bar()->LastCode(), bar()->GetPosition()}); });
    }
    ScrollBar *bar() { return control<ScrollBar>(801); }
    std::vector<Step> steps;
};

} // namespace

// A step that would leave 0 to 63 is dropped whole, not shortened to the limit: a page down of 2
// from 62 would reach 64, so the bar stays at 62 and tells nothing. The jump to the end is ignored
// even though 63 is in range.
TEST(ScrollBars, StepsInsideTheRangeAreTakenAndToldStepsPastItAreIgnored) {
    LevelDialog d;
    ScrollBar *bar = d.bar();
    struct Case {
        const char *name;
        int from;
        QAbstractSlider::SliderAction action;
        std::vector<Step> told;
        int after;
    };
    const Case cases[] = {
        {"line down", 10, QAbstractSlider::SliderSingleStepAdd, {{ScrollCode::LineDown, 11}}, 11},
        {"line up", 10, QAbstractSlider::SliderSingleStepSub, {{ScrollCode::LineUp, 9}}, 9},
        {"page down by 2", 10, QAbstractSlider::SliderPageStepAdd, {{ScrollCode::PageDown, 12}}, 12},
        {"page up by 2", 10, QAbstractSlider::SliderPageStepSub, {{ScrollCode::PageUp, 8}}, 8},
        {"line up at the bottom", 0, QAbstractSlider::SliderSingleStepSub, {}, 0},
        {"line down at the top", 63, QAbstractSlider::SliderSingleStepAdd, {}, 63},
        {"page down one short of the top", 62, QAbstractSlider::SliderPageStepAdd, {}, 62},
        {"page up at 1", 1, QAbstractSlider::SliderPageStepSub, {}, 1},
        {"jump to the end", 5, QAbstractSlider::SliderToMaximum, {}, 5},
    };
    for (const Case &c : cases) {
        bar->SetPosition(c.from);
        // Cleared after positioning, so that only the action under test is recorded.
        d.steps.clear();
        bar->triggerAction(c.action);
        EXPECT_EQ(d.steps, c.told) << c.name;
        EXPECT_EQ(bar->GetPosition(), c.after) << c.name;
        // Qt keeps the slider position apart from the value and moves it before announcing an
        // action, so an ignored step also has to put the thumb back.
        EXPECT_EQ(bar->sliderPosition(), c.after) << c.name << ": the thumb where the value is";
    }
}

TEST(ScrollBars, DraggingTellsTheTrackAndTheReleaseTellsThePosition) {
    LevelDialog d;
    ScrollBar *bar = d.bar();
    bar->SetPosition(20);
    // Marks the thumb as held, which makes the moves that follow a drag. Each is told as
    // ThumbTrack, and letting go adds one ThumbPosition with the final value, 41, although the
    // value no longer changes.
    bar->setSliderDown(true);
    bar->setSliderPosition(30);
    bar->setSliderPosition(41);
    bar->setSliderDown(false);
    EXPECT_EQ(d.steps, (std::vector<Step>{{ScrollCode::ThumbTrack, 30},
                                          {ScrollCode::ThumbTrack, 41},
                                          {ScrollCode::ThumbPosition, 41}}));
    EXPECT_EQ(bar->GetPosition(), 41);
    d.steps.clear();
    // Keeping silent here lets a dialog set its bar from inside its own handler without calling
    // itself again.
    bar->SetPosition(7);
    EXPECT_TRUE(d.steps.empty()) << "a position set by the dialog is not told";
}

TEST(ScrollBars, AControlMarkedBesideSitsAtTheRightOfTheOneBefore) {
    LevelDialog d;
    // Showing the dialog makes its layout give the controls their final places, which the checks
    // below measure.
    d.show();
    // Positions are mapped to the dialog because those relative to a parent widget cannot be
    // compared across different parents.
    const QRect bar(d.bar()->mapTo(&d, QPoint(0, 0)), d.bar()->size());
    QWidget *value = d.control(802);
    const QRect shown(value->mapTo(&d, QPoint(0, 0)), value->size());
    EXPECT_GE(shown.left(), bar.right()) << "the value at the bar's right";
    EXPECT_TRUE(shown.top() <= bar.center().y() && bar.center().y() <= shown.bottom()) << "on the bar's row";
    const QWidget *radio = d.control(810), *text = d.control(811);
    EXPECT_GT(text->mapTo(&d, QPoint(0, 0)).x(), radio->mapTo(&d, QPoint(0, 0)).x());
    // Dividing by 4 compares rows in bands of four pixels, so tops at 100 and 103 both give 25 and
    // count as one row.
    EXPECT_EQ(text->mapTo(&d, QPoint(0, 0)).y() / 4, radio->mapTo(&d, QPoint(0, 0)).y() / 4)
        << "the radio button's text on its row";
}
