// The card format and occupancy dialogs, run on the records the 4420 editor owns: formats the
// caller allows, a custom text the checker refuses, the occupancy limit, and what the editor
// stores from them.
#include "tests/hardware/apm/apm_fixture.h"

#include "hardware/card_formats/card_format_dialog.h"
#include "hardware/apm/occupancy_dialog.h"

using namespace orvessa;
using namespace orvessa::test;

namespace {

using E = EditOldAPM;
using C = CardFormatDialog;
using M = MaxOccupancyDialog;

// Both helpers look the control up afresh at each call, so they show the dialog's state at that
// moment, also after a radio click has swapped the text.
class ApmOptionDialogsTest : public ApmTest {
protected:
    bool radioOn(ui::Dialog &d, int id) const { return d.control<QRadioButton>(id)->isChecked(); }
    std::string formatText(ui::Dialog &d) const { return d.control<QLineEdit>(C::FormatId)->text().toStdString(); }
};

} // namespace

TEST_P(ApmOptionDialogsTest, TheCardFormatDialogKeepsToTheFormatsAllowed) {
    openShell();
    ui::BoxRecorder boxes;
    // Mask 5: no custom Wiegand; a custom record opens with nothing checked.
    CardFormatChoice custom;
    custom.SetCustom("1,2,3");
    {
        // Wiegand and stripe alone give mask 5; the dialogs further down pass 7, which adds the
        // custom bit. The record holds a custom format that this mask forbids, so no button may
        // claim to show it.
        C d(&window(), &custom, C::AllowWiegand | C::AllowMagStripe);
        d.create();
        EXPECT_FALSE(d.control(C::CustomId)->isEnabled());
        EXPECT_FALSE(radioOn(d, C::WiegandId) || radioOn(d, C::CustomId) || radioOn(d, C::MagStripeId));
        d.closeWindow(ui::IdCancel);
    }
    // Standard Wiegand: the text box hidden.
    CardFormatChoice standard;
    // An empty stripe text leaves the record on standard Wiegand, as the checked button below
    // shows.
    standard.SetMagStripe("");
    {
        C d(&window(), &standard, 7);
        d.create();
        EXPECT_TRUE(radioOn(d, C::WiegandId));
        EXPECT_FALSE(d.control(C::FormatId)->isVisible());
        // Magnetic stripe with an empty text gives standard Wiegand back.
        clickRadio(d, C::MagStripeId);
        EXPECT_TRUE(d.control(C::FormatId)->isVisible());
        // The limit follows the chosen button: 30 characters for the stripe here, 60 for the
        // custom text further down.
        EXPECT_EQ(d.control<QLineEdit>(C::FormatId)->maxLength(), 30) << "the stripe field's width";
        d.CmOk();
        EXPECT_FALSE(d.isRunning());
    }
    // The stripe button was checked when OK came, but its text was empty, so the dialog stored the
    // standard choice instead of a stripe format with nothing in it.
    EXPECT_EQ(standard.standardWiegand, 1);
    EXPECT_EQ(standard.magStripe, 0);

    // A custom text the checker refuses: its message, the dialog open.
    CardFormatChoice chosen;
    chosen.SetCustom("1,2,3");
    // The later call decides the choice: after SetCustom and then SetMagStripe the dialog opens on
    // the stripe.
    chosen.SetMagStripe("B,2-5");
    // Set directly on the field, so the choice stays on the stripe while the two texts differ. The
    // click on the custom button can then show which of them the box takes.
    chosen.customFormat = "kept";
    C d(&window(), &chosen, 7);
    d.create();
    EXPECT_TRUE(radioOn(d, C::MagStripeId));
    EXPECT_EQ(formatText(d), "B,2-5");
    clickRadio(d, C::CustomId);
    EXPECT_EQ(formatText(d), "kept") << "the record's custom text, not what was typed for the stripe";
    EXPECT_EQ(d.control<QLineEdit>(C::FormatId)->maxLength(), 60);
    d.control<QLineEdit>(C::FormatId)->setText("");
    d.CmOk();
    EXPECT_TRUE(d.isRunning()) << "an empty custom text is refused";
    // An assertion that ends the test, because the next lines index the first box. One box in all
    // also means that the two dialogs before raised none.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Custom Format Error");
    EXPECT_FALSE(boxes.boxes[0].text.empty());
    d.closeWindow(ui::IdCancel);
}

TEST_P(ApmOptionDialogsTest, TheMaximumOccupancyMayNotPassTheCapacity) {
    openShell();
    ui::BoxRecorder boxes;
    // The values read here are maximum 10, entry disabled, relay 3 and, last, a card capacity of
    // 5500.
    OccupancySettings settings{10, 3, true, 3, 5500};
    M d(&window(), &settings);
    d.create();
    EXPECT_EQ(d.control<ui::ComboBox>(M::RelayId)->GetSelString(), "2") << "relay 3 is no choice";
    EXPECT_EQ(d.control<QLineEdit>(M::MaximumId)->text(), "10");
    EXPECT_TRUE(d.control<QCheckBox>(M::DisableEntryId)->isChecked());

    auto *maximum = d.control<QLineEdit>(M::MaximumId);
    maximum->clear();
    // Typed key by key so that the box's own filter meets each character: "-", "a" and "x" drop
    // out and 5501 is left, one more than the capacity of 5500.
    QTest::keyClicks(maximum, "5-5a01x");
    EXPECT_EQ(maximum->text(), "5501") << "digits, four at most";
    d.closeWindow(ui::IdOk);
    // A refused OK leaves the dialog running and the record untouched, so the same dialog can be
    // corrected and closed below.
    EXPECT_TRUE(d.isRunning());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text,
              "APM: Maximum Occupancy cannot exceed APM card capacity");
    EXPECT_EQ(settings.maximum, 10) << "the record as it was";

    // Exactly the capacity is accepted: the limit is inclusive.
    maximum->setText("5500");
    d.closeWindow(ui::IdOk);
    EXPECT_FALSE(d.isRunning());
    EXPECT_EQ(settings.maximum, 5500);
    // Nobody touched the relay box, yet the 2 shown in place of relay 3 is what OK writes back.
    EXPECT_EQ(settings.outputRelay, 2);

    // Relay 4 is a choice and shows as it is, unlike the 3 above.
    OccupancySettings empty{7, 0, false, 4, 100};
    M e(&window(), &empty);
    e.create();
    EXPECT_EQ(e.control<ui::ComboBox>(M::RelayId)->GetSelString(), "4");
    e.control<QLineEdit>(M::MaximumId)->clear();
    e.closeWindow(ui::IdOk);
    EXPECT_FALSE(e.isRunning());
    EXPECT_EQ(empty.maximum, 0) << "empty counts as 0";
}

TEST_P(ApmOptionDialogsTest, The4420StoresTheCardFormatAndOccupancyWithoutMarkingThemModified) {
    openShell();
    addNetwork("North", {{"Protocol", "4420"}});
    addModelApm("4420", "A1", "North", {{"Address", "5"}, {"Card Capacity", "5500"}, {"Anti Passback", "Y"}},
                settled4420());
    openList();
    selectNetwork("North");
    editThroughList("A1", [](E &e) {
        // The driver has to be queued before the click that opens the dialog, since it does the
        // operator's part there and closes it again.
        ui::queueDialogDriver([](ui::Dialog &d) {
            EXPECT_TRUE(d.control<QRadioButton>(C::WiegandId)->isChecked());
            clickRadio(d, C::MagStripeId);
            // Twenty characters, within the stripe's 30; a QLineEdit cuts a longer text set this
            // way to its maximum length.
            d.control<QLineEdit>(C::FormatId)->setText("B,2-5,6-13,;,D14,F15");
            d.closeWindow(ui::IdOk);
        });
        QTest::mouseClick(e.control<QAbstractButton>(E::CardFormatId), Qt::LeftButton);
        e.closeWindow(ui::IdOk);
    });
    // Checked first because the next line dereferences the optional.
    ASSERT_TRUE(model4420("A1", "North").has_value());
    EXPECT_STREQ(model4420("A1", "North")->Text("Card Format"), "B,2-5,6-13,;,D14,F15");
    EXPECT_STREQ(apm("A1", "North")->Text("Modified"), "N") << "a card format alone is no modification";

    editThroughList("A1", [](E &e) {
        ui::queueDialogDriver([](ui::Dialog &d) {
            EXPECT_TRUE(d.control<QRadioButton>(C::MagStripeId)->isChecked());
            d.closeWindow(ui::IdCancel);
        });
        QTest::mouseClick(e.control<QAbstractButton>(E::CardFormatId), Qt::LeftButton);
        // Queued only after the format dialog has been dealt with, so each driver meets the dialog
        // meant for it.
        ui::queueDialogDriver([](ui::Dialog &d) {
            d.control<QLineEdit>(M::MaximumId)->setText("40");
            d.control<QLineEdit>(M::StartingId)->setText("3");
            d.control<QCheckBox>(M::DisableEntryId)->setChecked(true);
            auto *relay = d.control<ui::ComboBox>(M::RelayId);
            // Chosen by its text: with relay 3 missing from the choices, a relay's position need
            // not follow from its number.
            relay->SetSelIndex(relay->FindExactString("4"));
            d.closeWindow(ui::IdOk);
        });
        QTest::mouseClick(e.control<QAbstractButton>(E::OccupancyId), Qt::LeftButton);
        e.closeWindow(ui::IdOk);
    });
    const auto row = model4420("A1", "North");
    // Joined into one text, so a single comparison covers all four fields and a failure shows them
    // together.
    EXPECT_EQ(std::string(row->Text("Max Occupancy")) + " " + row->Text("Current Occupancy") + " " +
                  row->Text("Disable Entry Head") + " " + row->Text("Max Occupancy Output"),
              "40 3 Y 4");
    // The format dialog was cancelled in this second edit, and the editor's own OK must not lose
    // the format stored by the first.
    EXPECT_STREQ(row->Text("Card Format"), "B,2-5,6-13,;,D14,F15") << "kept";
    EXPECT_STREQ(apm("A1", "North")->Text("Modified"), "Y") << "the occupancy is a modification";
}

// Each test runs twice, once for each value of the fixture's parameter.
INSTANTIATE_TEST_SUITE_P(Engines, ApmOptionDialogsTest, ::testing::Values(false, true), engineName);
