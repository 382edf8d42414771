// The card defaults (dialog 700 in defaults mode) over a site of table files and of the SQL
// server: what an empty [Card] shows, the PIN preview, what OK writes and leaves alone, the two
// default card groups, date checks, the rights and badging switches, the logo, and a hundred
// runs that must free their images.
#include "tests/card/cards/misc_fields_fixture.h"

#include "card/cards/add_dialogs.h"
#include "card/cards/picture_control.h"
#include "card/cards/token_default.h"
#include "card/cards/token_edit.h"
#include "custlib/tab_sheet.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Tests here write the INI file, open() the dialog, drive its controls by id and read the result
// back through card(). The INI text has to be in place before open(), since that call builds the
// dialog the checks look at.
class TokenDefaultTest : public MiscFieldsTest {
protected:
    void TearDown() override {
        // The dialog was built on window() and on cards_, so it goes before the base class takes
        // the site down. Left to the member's own destruction it would outlive TearDown.
        dialog_.reset();
        MiscFieldsTest::TearDown();
    }
    TokenDefault &open(const std::string &user = "ADMIN") {
        // The logon happens once per session, so the user name counts only on the first call. A
        // test that wants another user must call stop() and clear started_ first, as the rights
        // test does.
        if (!started_) {
            startLoggedOn(user);
            started_ = true;
        }
        // The previous dialog is freed before its successor is built, so two never exist together.
        // A reference returned by an earlier open() is dead from here on.
        dialog_.reset();
        dialog_ = std::make_unique<TokenDefault>(&window(), cards_);
        dialog_->create();
        return *dialog_;
    }
    std::string text(int id) const {
        // The typed lookup gives null when the control is not a label, and the line edit is tried
        // next. The id must therefore name one or the other.
        if (auto *label = dialog_->control<QLabel>(id))
            return label->text().toStdString();
        return dialog_->control<QLineEdit>(id)->text().toStdString();
    }
    void setText(int id, const std::string &value) const {
        dialog_->control<QLineEdit>(id)->setText(QString::fromStdString(value));
    }
    // The checked status radios, by letter, in the order L S A E I.
    std::string checkedStatus() const {
        std::string letters;
        // Letters are collected rather than the first hit returned, so a fault in the radio group
        // is visible: two checked radios would read as "LA", none as an empty string.
        for (auto [id, letter] : {std::pair{TokenEdit::LostId, 'L'}, {TokenEdit::SuspendedId, 'S'},
                                  {TokenEdit::ActiveId, 'A'}, {TokenEdit::ExpiredId, 'E'}, {TokenEdit::InactiveId, 'I'}})
            if (dialog_->control<QRadioButton>(id)->isChecked())
                letters += letter;
        return letters;
    }
    std::vector<std::string> listed(int id) const {
        std::vector<std::string> out;
        auto *list = dialog_->control<ui::ListBox>(id);
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).toStdString());
        return out;
    }
    std::vector<std::string> templates() const {
        std::vector<std::string> out;
        auto *box = dialog_->control<ui::ComboBox>(TokenEdit::TemplateId);
        for (int i = 0; i < box->GetCount(); ++i)
            out.push_back(box->GetString(i).toStdString());
        return out;
    }
    std::string selectedTemplate() const {
        return dialog_->control<ui::ComboBox>(TokenEdit::TemplateId)->GetSelString().toStdString();
    }
    // The fallback "(missing)" tells a key that is not in the file from one written empty. CG1
    // after an OK without groups reads "", while Template with badging off reads "(missing)".
    static std::string card(const char *key) { return ini::profileString("Card", key, "(missing)"); }
    static void addGroup(const std::string &name, int hash) {
        pxCardGroupNameRecord row;
        row.SetText("Name", name);
        row.SetText("CGHash", std::to_string(hash));
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(pxCardGroupName().Insert(row)) << name;
    }
    // Moves every available group (or the named one out of the members) in the picker, then OK.
    static void pickGroups(std::vector<std::string> &membersSeen, const char *remove = nullptr) {
        // The driver is queued before the picker opens and runs inside it later, so membersSeen is
        // captured by reference and must outlive that dialog. The member names are copied before
        // anything is moved.
        ui::queueDialogDriver([&membersSeen, remove](ui::Dialog &d) {
            auto *available = d.control<ui::ListBox>(AddDialog::AvailableId);
            auto *members = d.control<ui::ListBox>(AddDialog::MembersId);
            for (int i = 0; i < members->GetCount(); ++i)
                membersSeen.push_back(members->GetString(i).toStdString());
            if (remove) {
                members->SetSelIndex(members->FindExactString(QString::fromUtf8(remove)));
                d.notify(AddDialog::RemoveId, ui::Notify::Clicked);
            } else {
                // Add takes the selected name out of the available list, so index 0 is a new name
                // on each pass and the loop ends when the list is empty.
                while (available->GetCount() > 0) {
                    available->SetSelIndex(0);
                    d.notify(AddDialog::AddId, ui::Notify::Clicked);
                }
            }
            d.notify(ui::IdOk, ui::Notify::Clicked);
        });
    }

    // Declared before dialog_, which is built with it: members are destroyed in reverse order, so
    // the table is still there when the dialog goes.
    pxCard cards_;
    bool started_ = false;
    std::unique_ptr<TokenDefault> dialog_;
};

} // namespace

TEST_P(TokenDefaultTest, AnEmptyCardSectionShowsTheBuiltInDefaults) {
    writeIni("[Badge]\nEnabled=Y\nTemplate1=Visitor\nTemplate0=sample\nTemplate70=Hand written\n");
    TokenDefault &d = open();
    EXPECT_EQ(d.windowTitle().toStdString(), " Def Card");
    EXPECT_EQ(text(TokenEdit::NameId), "Name");
    // The defaults keep the plus sign in the field, and the PIN ignores it: 1000 mod 256 is 232,
    // with a keypad index of 0.
    EXPECT_EQ(text(TokenEdit::NumberId), "+1000");
    EXPECT_EQ(text(TokenEdit::PinId), "232");
    EXPECT_EQ(checkedStatus(), "A");
    for (int id : {TokenEdit::MasterId, TokenEdit::TrackingId, TokenEdit::OverrideId})
        EXPECT_FALSE(d.control<QCheckBox>(id)->isChecked()) << id;
    EXPECT_EQ(text(TokenEdit::ActivationId), "");
    EXPECT_EQ(text(TokenEdit::ExpirationId), "");
    EXPECT_TRUE(listed(TokenEdit::GroupListId).empty());
    EXPECT_EQ(templates(), (std::vector<std::string>{"0 - sample", "1 - Visitor"})) << "slots 0 to 63 only";
    EXPECT_EQ(selectedTemplate(), "0 - sample");
    // The buttons of a card that exists are not here; the Badge tab is, badging being on.
    for (int id : {TokenEdit::NextCardId, TokenEdit::LoadId, TokenEdit::PrintBadgeId, TokenEdit::GetVideoId})
        EXPECT_FALSE(d.control(id)->isVisible()) << id;
    EXPECT_EQ(d.Tabs()->count(), 4);
    EXPECT_EQ(d.Tabs()->currentIndex(), 0);
    EXPECT_TRUE(d.control(TokenEdit::MiscInfoId)->isVisible());
    EXPECT_EQ(d.control<QLabel>(TokenEdit::PictureId)->text().toStdString(), "Picture") << "no logo file";
    EXPECT_EQ(dynamic_cast<TPictureControl *>(d.control(TokenEdit::PictureId))->Image(), nullptr);

    // Without a "0 - sample" template the first one is chosen.
    writeIni("[Badge]\nEnabled=Y\nTemplate9=Staff\nTemplate5=Guest\n");
    // The templates of the first text are gone, as writeIni replaces the file. Slot 5 comes before
    // slot 9 although the file names 9 first, so the list follows the slots and not the file.
    open();
    EXPECT_EQ(templates(), (std::vector<std::string>{"5 - Guest", "9 - Staff"}));
    EXPECT_EQ(selectedTemplate(), "5 - Guest");
    // Here the first entry, 5 - Guest, would win without a stored template, so the choice of 9
    // shows that the stored one goes first.
    writeIni("[Badge]\nEnabled=Y\nTemplate5=Guest\nTemplate9=Staff\n[Card]\nTemplate=9 - STAFF\n");
    open();
    EXPECT_EQ(selectedTemplate(), "9 - Staff") << "the stored template, compared without case";
}

TEST_P(TokenDefaultTest, ThePinPreviewCountsTheWholeDigitString) {
    struct Case {
        const char *number, *keypadIndex, *pin;
    };
    // The PIN is the number mod 256 plus the keypad index, and the sum is not reduced again: 255 +
    // 10 gives 265. A double would round 9999999999999999 to 10000000000000000, whose remainder is
    // 0 instead of 255. The 29-digit number leaves 21, and index 3 makes it 24. An empty number
    // has no PIN.
    for (const Case &c : {Case{"+1000", "0", "232"}, Case{"255", "10", "265"}, Case{"", "0", ""},
                          Case{"9999999999999999", "0", "255"}, Case{"12345678901234567890123456789", "3", "24"}}) {
        writeIni(std::string("[Database Prefs]\nKPIndex=") + c.keypadIndex + "\n[Card]\nNumber=" + c.number + "\n");
        open();
        EXPECT_EQ(text(TokenEdit::PinId), c.pin) << c.number;
        EXPECT_EQ(TokenEdit::KeypadPin(c.number, std::atoi(c.keypadIndex)), c.pin) << c.number << ": the editor's";
    }
    // Typing follows: a letter is not taken, a plus is.
    setText(TokenEdit::NumberId, "");
    // Key clicks go through the field's own key handling one character at a time, which a setText
    // call would not do.
    dialog_->control(TokenEdit::NumberId)->setFocus();
    QTest::keyClicks(dialog_->control(TokenEdit::NumberId), QStringLiteral("+2x57"));
    EXPECT_EQ(text(TokenEdit::NumberId), "+257");
    // The keypad index is still 3 from the last case above: 257 mod 256 is 1, and 1 + 3 is 4.
    EXPECT_EQ(text(TokenEdit::PinId), "4");
}

TEST_P(TokenDefaultTest, OkWritesTheCardSectionAndLeavesTheListSearchAlone) {
    // The list search keys share the [Card] section with the defaults, so they are given values
    // here that OK must carry through unchanged.
    writeIni("[Card]\nStatus=x\nMaster=yes\nList Format=3\nList Name=A*\nList Number Range=1-9\nList Name Range=A-C\n"
             "Use Search=1\n");
    TokenDefault &d = open();
    EXPECT_EQ(checkedStatus(), "") << "an unknown status checks none";
    EXPECT_TRUE(d.control<QCheckBox>(TokenEdit::MasterId)->isChecked());
    setText(TokenEdit::NameId, "Visitor");
    setText(TokenEdit::NumberId, "+5000");
    setText(TokenEdit::ActivationId, "01/02/30");
    setText(TokenEdit::ExpirationId, "12/31/30");
    d.control<QCheckBox>(TokenEdit::OverrideId)->setChecked(true);
    ASSERT_TRUE(ok(d));
    // Status is written as A although no radio was checked, and "yes" for Master comes back as the
    // single letter Y.
    const std::vector<std::pair<const char *, const char *>> written = {
        {"Name", "Visitor"},       {"Number", "+5000"},   {"Status", "A"},
        {"Master", "Y"},           {"Tracking", "N"},     {"Override AntiPassback", "Y"},
        {"Start Date", "01/02/30"}, {"End Date", "12/31/30"}, {"CG1", ""},
        {"CG2", ""},               {"Template", "(missing)"}, {"List Format", "3"},
        {"List Name", "A*"},       {"List Number Range", "1-9"}, {"List Name Range", "A-C"},
        {"Use Search", "1"},
    };
    for (const auto &[key, value] : written)
        EXPECT_EQ(card(key), value) << key << " (badging is off: no Template)";
    // Lost, with badging on: the template is written.
    writeIni("[Badge]\nEnabled=1\nTemplate3=Visitor\n[Card]\nStatus=L\n");
    // "Enabled=1" turns badging on just as "Y" does. With no stored template and no "0 - sample",
    // the only template, slot 3, is selected and so written.
    TokenDefault &again = open();
    EXPECT_EQ(checkedStatus(), "L");
    EXPECT_EQ(again.Tabs()->count(), 4);
    ASSERT_TRUE(ok(again));
    EXPECT_EQ(card("Status"), "L");
    EXPECT_EQ(card("Template"), "3 - Visitor");

    // Cancel writes nothing.
    const std::string before = readFile(site.ini());
    open();
    setText(TokenEdit::NameId, "Changed");
    dialog_->notify(ui::IdCancel, ui::Notify::Clicked);
    EXPECT_EQ(readFile(site.ini()), before);
}

TEST_P(TokenDefaultTest, BadDatesAreToldAndKeepTheDialogOpen) {
    TokenDefault &d = open();
    ui::BoxRecorder boxes;
    setText(TokenEdit::ActivationId, "13/45/30");
    EXPECT_FALSE(ok(d));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The Limited Use dates are not formatted correctly.");
    EXPECT_EQ(boxes.boxes[0].caption, "Card");
    // The name is still absent, so the dates are checked before the first key is written and a
    // refused OK leaves no half-written section.
    EXPECT_EQ(card("Name"), "(missing)");
    setText(TokenEdit::ActivationId, "");
    EXPECT_TRUE(ok(d)) << "empty dates are no limited use";
}

TEST_P(TokenDefaultTest, AtMostTwoDefaultCardGroups) {
    // The first letter's character code serves as the hash, which gives the three groups different
    // values: 65, 66 and 67.
    for (const char *name : {"Alpha", "Bravo", "Charlie"})
        addGroup(name, name[0]);
    TokenDefault &d = open();
    ui::BoxRecorder boxes;
    std::vector<std::string> membersSeen;
    // All three groups are moved over in the picker, one more than the defaults can hold. The
    // first two are kept and the third is dropped with a message.
    pickGroups(membersSeen);
    d.notify(TokenEdit::ChangeGroupsId, ui::Notify::Clicked);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Only two Default Card Groups are allowed.");
    EXPECT_EQ(boxes.boxes[0].caption, "Card");
    EXPECT_EQ(listed(TokenEdit::GroupListId), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(d.FirstGroup(), "Alpha");
    EXPECT_EQ(d.SecondGroup(), "Bravo");
    EXPECT_EQ(card("CG1"), "(missing)") << "the INI file waits for OK";
    ASSERT_TRUE(ok(d));
    EXPECT_EQ(card("CG1"), "Alpha");
    EXPECT_EQ(card("CG2"), "Bravo");
    open();
    EXPECT_EQ(listed(TokenEdit::GroupListId), (std::vector<std::string>{"Alpha", "Bravo"}));
}

TEST_P(TokenDefaultTest, ADeletedDefaultGroupIsHiddenButKeptUntilRemoved) {
    addGroup("Alpha", 1);
    // CG1 names a group that has no row in the group name table, which is what a deleted group
    // leaves behind.
    writeIni("[Card]\nCG1=Gone\nCG2=Alpha\n");
    TokenDefault &d = open();
    EXPECT_EQ(listed(TokenEdit::GroupListId), (std::vector<std::string>{"Alpha"}));
    ASSERT_TRUE(ok(d));
    EXPECT_EQ(card("CG1"), "Gone") << "written back unless removed";
    EXPECT_EQ(card("CG2"), "Alpha");
    TokenDefault &again = open();
    std::vector<std::string> membersSeen;
    pickGroups(membersSeen, "Gone");
    again.notify(TokenEdit::ChangeGroupsId, ui::Notify::Clicked);
    EXPECT_EQ(membersSeen, (std::vector<std::string>{"Alpha", "Gone"})) << "among the members when edited";
    ASSERT_TRUE(ok(again));
    // Alpha moves up from CG2 to CG1 once Gone is removed, and CG2 is written empty rather than
    // left with its old value.
    EXPECT_EQ(card("CG1"), "Alpha");
    EXPECT_EQ(card("CG2"), "");
}

TEST_P(TokenDefaultTest, TheMiscButtonsNeedTheViewRightAndANumber) {
    TokenDefault &clerk = open("CLERK");
    // A control on a tab page that is not current is not visible in any case, so each page is
    // brought to the front before its buttons are checked.
    for (int page = 0; page < clerk.Tabs()->count(); ++page) {
        clerk.Tabs()->setCurrentIndex(page);
        EXPECT_FALSE(clerk.control(TokenEdit::MiscInfoId)->isVisible()) << page;
        EXPECT_FALSE(clerk.control(TokenEdit::BadgeMiscId)->isVisible()) << page;
    }
    // This driver is a trap: it stays pending if no dialog opens, and if one did open it would
    // cancel it instead of leaving the test waiting. The command is called directly because its
    // buttons are hidden.
    ui::queueDialogDriver([](ui::Dialog &f) { f.notify(ui::IdCancel, ui::Notify::Clicked); });
    clerk.CmMiscDefaults();
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u) << "no field editor without the right";
    // The unused driver must go, or it would cancel the field editor opened further down.
    ui::clearDialogDrivers();
    // The dialog goes before the session it runs in, and clearing started_ makes the next open()
    // log on again, now as another user.
    dialog_.reset();
    stop();
    started_ = false;

    writeIni("[Badge]\nEnabled=Y\n");
    TokenDefault &d = open("VIEWFIELDS");
    d.Tabs()->setCurrentIndex(TokenEdit::BadgePage);
    EXPECT_TRUE(d.control(TokenEdit::BadgeMiscId)->isVisible());
    std::string caption;
    ui::queueDialogDriver([&](ui::Dialog &f) {
        caption = f.windowTitle().toStdString();
        edit(f, 11)->setText("Contractor");
        f.notify(ui::IdOk, ui::Notify::Clicked);
    });
    d.notify(TokenEdit::BadgeMiscId, ui::Notify::Clicked);
    EXPECT_EQ(caption, " Def Miscellaneous Fields");
    EXPECT_EQ(card("Field_11"), "Contractor");
    // The defaults for the misc fields live in the [Card] section, so no row may appear in the
    // table that holds the fields of real cards.
    EXPECT_EQ(pxMisc().RecordCount(), 0);
    setText(TokenEdit::NumberId, "");
    ui::queueDialogDriver([](ui::Dialog &f) { f.notify(ui::IdCancel, ui::Notify::Clicked); });
    d.notify(TokenEdit::MiscInfoId, ui::Notify::Clicked);
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u) << "an empty number opens nothing";
    ui::clearDialogDrivers();
}

TEST_P(TokenDefaultTest, TheLogoFillsThePictureAndIsFreedWithTheDialog) {
    const std::string logo = (site.root() / "logo.bmp").string();
    // Red fills the top left corner and blue the bottom right, 160 by 120 pixels each. Finding
    // both in the corners of the small picture shows that the whole logo was scaled and not
    // cropped. The image is made with ImageMagick's convert command.
    ASSERT_EQ(std::system(("convert -size 640x480 xc:white -fill red -draw 'rectangle 0,0 159,119' "
                           "-fill blue -draw 'rectangle 480,360 639,479' BMP3:'" + logo + "'").c_str()),
              0);
    writeIni("[Database Prefs]\nCLogoFile=" + logo + "\n");
    TokenDefault &d = open();
    auto *picture = dynamic_cast<TPictureControl *>(d.control(TokenEdit::PictureId));
    ASSERT_NE(picture, nullptr);
    // The addresses are compared: the control shows the dialog's own image and holds no second
    // copy, so the image must live as long as the control may paint it.
    ASSERT_EQ(picture->Image(), &d.Logo().Shown());
    EXPECT_EQ(QSize(d.Logo().Shown().width, d.Logo().Shown().height), picture->size());
    // The full-size source is released once the scaled image exists.
    EXPECT_FALSE(d.Logo().Source().isAllocated());
    const QImage shown = picture->grab().toImage();
    // The alpha byte is forced to full because qRgb sets it, and only the colours matter here.
    EXPECT_EQ(shown.pixel(0, 0) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1) | 0xFF000000u, qRgb(0, 0, 255));
    // Opened and closed a hundred times: each run frees its images (checked under a leak checker).
    for (int i = 0; i < 100; ++i) {
        // Each open() destroys the dialog of the run before. Even runs end with Cancel and odd
        // ones with OK, so both ways out are covered.
        TokenDefault &run = open();
        ASSERT_TRUE(run.Logo().Shown().isAllocated()) << i;
        run.notify(i % 2 ? ui::IdOk : ui::IdCancel, ui::Notify::Clicked);
        EXPECT_FALSE(run.isVisible()) << i;
    }
}

// Every test runs twice, with false for the table files and true for the SQL server. Google Test
// allows only letters, digits and underscores in these name suffixes.
INSTANTIATE_TEST_SUITE_P(Engines, TokenDefaultTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });
