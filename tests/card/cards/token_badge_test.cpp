// The card editor's badge page: the template box, the picture or the message the picture
// control shows, the badge row a store writes, and Get Video against the real badge designer
// (its capture window polled until it closes, then the new picture shown).
#include "tests/card/cards/card_list_fixture.h"

#include "card/badge/badging.h"
#include "card/cards/picture_control.h"
#include "card/cards/token_edit.h"
#include "custlib/program_window.h"
#include "platform/image/pcx_encoder.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_registry.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "tests/card/badge/recording_clock.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Builds sites of settings, badge rows and picture files, opens the card editor on them, and
// compares its template box, picture control and stored rows with what was set up. A site has to
// be written before open(), which starts the program and its list on first use and afterwards just
// swaps the editor. A badge row's Datakey is the card number, which ties the two tables together.
// The capture test adds the badge designer as a second process and follows it by polling for its
// windows and reading its trace file.
void writePcx(const std::filesystem::path &path, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x60, 0xA0));
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image::pcx::encode(picture));
}

class TokenBadgeTest : public CardListTest {
protected:
    // The editor goes first, then the designer if a test started it: terminate() merely asks the
    // process to end, so up to five seconds are allowed for it before the base fixture goes on.
    void TearDown() override {
        editor_.reset();
        if (designer_.state() != QProcess::NotRunning) {
            designer_.terminate();
            designer_.waitForFinished(5000);
        }
        CardListTest::TearDown();
    }

    std::filesystem::path badges() const { return site.root() / "badges"; }
    // The picture folder stands beside the BadgePath file and shares its stem: velcor.idc goes
    // with velcor.~~~. The editor's messages name files in this folder.
    std::filesystem::path pictures() const { return badges() / "velcor.~~~"; }
    std::filesystem::path trace() const { return site.root() / "trace.txt"; }

    // Badging installed; more lines of [Badge] and other sections after it.
    void badgingSite(const std::string &more = "Picture Only=Y\n") {
        // The text passed in follows the [Badge] lines directly, so it can add keys to that
        // section and then open another one, as the logo test does with [Database Prefs].
        std::filesystem::create_directories(pictures());
        writeIni("[Badge]\nExists=Y\nBadgePath=" + (badges() / "velcor.idc").string() + "\n" + more);
        ASSERT_TRUE(pxBadge().Create());
    }
    // A failed ASSERT returns from this helper and not from the test, so the streamed key is what
    // tells which row was refused.
    static void putBadgeRow(double key, const std::string &photo, double templateNumber = 0) {
        pxBadgeRecord row;
        row.SetNumber("Datakey", key);
        row.SetText("PhotoFile", photo);
        row.SetNumber("Template", templateNumber);
        ASSERT_TRUE(pxBadge().Insert(row)) << key;
    }
    // The row serves both ways: its Datakey is the search key, and a successful Find leaves the
    // stored fields in it for the caller to read.
    static bool badgeRow(double key, pxBadgeRecord &row) {
        row.SetNumber("Datakey", key);
        return pxBadge().Find(row);
    }

    // The program and its card list, the badging link's waits recorded.
    void startList() {
        openList();
        // The pointer is null when the program has no badging link. The clock is handed over by
        // address, so clock_ has to live as long as the link uses it.
        if (TBadging *badging = ProgramBadging())
            badging->SetClock(&clock_);
    }
    // Later calls in a test reuse the running list, so what the program reads at its start must be
    // written before the first call. Each call replaces editor_, which ends references from
    // earlier ones. PrepareEdit is expected, not asserted, because ASSERT cannot be used in a
    // function that returns a value.
    TokenEdit &open(int mode, const std::string &number = "") {
        if (!list_)
            startList();
        EXPECT_TRUE(list_->PrepareEdit(number.c_str(), mode));
        editor_ = std::make_unique<TokenEdit>(list_.get(), number.c_str(), mode);
        editor_->create();
        return *editor_;
    }
    std::string pictureText() const { return editor_->Picture()->text().toStdString(); }
    bool pictureShown() const { return editor_->Picture()->Image() != nullptr; }
    ui::ComboBox *templates() const { return editor_->control<ui::ComboBox>(TokenEdit::TemplateId); }
    std::vector<std::string> templateItems() const {
        std::vector<std::string> items;
        for (int i = 0; i < templates()->GetCount(); ++i)
            items.push_back(templates()->GetString(i).toStdString());
        return items;
    }
    // As the operator clicks it on the Badge page.
    void click(int id) const {
        // notify() hands the click straight to the dialog, so a disabled button would not hold it
        // back as it does an operator; hence the test for enabled first.
        ASSERT_TRUE(editor_->control(id)->isEnabled()) << id;
        editor_->notify(id, ui::Notify::Clicked);
    }

    RecordingClock clock_;
    QProcess designer_;
    std::unique_ptr<TokenEdit> editor_;
};

} // namespace

// Reading stops at the first character that is no digit and after two digits at the latest: "1a"
// gives 1 and "123 - y" gives 12. Without a leading digit the answer is "0", which is also the
// number of the first slot.
TEST(TokenBadge, TheTemplateNumberIsTheTextsLeadingOneOrTwoDigits) {
    for (const auto &[text, number] : std::vector<std::pair<const char *, const char *>>{
             {"12 - x", "12"}, {"x", "0"}, {"7 - Visitor", "7"}, {"", "0"}, {"123 - y", "12"}, {"1a", "1"}})
        EXPECT_EQ(TokenEdit::TemplateNumber(text), number) << '"' << text << '"';
}

TEST_P(TokenBadgeTest, TheTemplateBoxHoldsTheNamedSlotsAndTheRowsTemplate) {
    badgingSite("Picture Only=Y\nTemplate0=sample\nTemplate3=Visitor\nTemplate12=Staff\n");
    ini::writeProfileString("Card", "Template", "3 - Visitor");
    addCard("70", "Seventy");
    addCard("71", "Seventy One");
    addCard("72", "Seventy Two");
    putBadgeRow(71, "", 7);
    // Slot 1 is unnamed while slot 12 exists. Matching on the bare first digit would pick "12 -
    // Staff", so the whole number has to be compared.
    putBadgeRow(72, "", 1);
    open(EditDialog::ModeEdit, "70");
    EXPECT_EQ(templateItems(), (std::vector<std::string>{"0 - sample", "3 - Visitor", "12 - Staff"}));
    EXPECT_EQ(templates()->GetText().toStdString(), "3 - Visitor") << "[Card] Template without a badge row";
    open(EditDialog::ModeEdit, "71");
    EXPECT_EQ(templateItems(), (std::vector<std::string>{"0 - sample", "3 - Visitor", "12 - Staff", "7 - ????"}));
    EXPECT_EQ(editor_->TemplateNumber(), "7");
    open(EditDialog::ModeEdit, "72");
    EXPECT_EQ(templates()->GetText().toStdString(), "1 - ????") << "template 1 is not template 12";
}

TEST_P(TokenBadgeTest, ThePictureControlShowsThePictureOrWhyNot) {
    badgingSite();
    writePcx(pictures() / "GOOD0001.PCX", {200, 240});
    test::writeFile(pictures() / "BAD00001.PCX", "no picture in here");
    test::writeFile(badges() / "x.pcx", "outside the folder");
    struct Case {
        const char *number;
        const char *photo; // null: no badge row
        std::string text;  // empty: the picture is shown
    };
    const std::string folder = pictures().string() + "/";
    const Case cases[] = {
        {"80", nullptr, "IMAGE RECORD NOT FOUND."},
        {"81", "GOOD0001.PCX", ""},
        {"82", "GONE0001.PCX", "IMAGE NOT FOUND.\n\n" + folder + "GONE0001.PCX"},
        {"83", "BAD00001.PCX", "IMAGE ERROR.\n\n" + folder + "BAD00001.PCX"},
        {"84", "", "NO IMAGE AVAILABLE."},
        {"85", "../x.pcx", "IMAGE ERROR.\n\n../x.pcx"},
    };
    for (const Case &c : cases) {
        addCard(c.number, std::string("Holder ") + c.number);
        // Null and empty differ: card 80 gets no badge row at all, while card 84 gets a row
        // without a photo name, and each has its own message.
        if (c.photo)
            putBadgeRow(std::stod(c.number), c.photo);
    }
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        open(EditDialog::ModeEdit, c.number);
        // GoogleTest allows one stderr capture at a time, so it is ended here before the next case
        // begins another.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(pictureText(), c.text) << c.number;
        EXPECT_EQ(pictureShown(), c.text.empty()) << c.number;
        // The name leads out of the picture folder. The control quotes it as stored, without the
        // folder in front, and the log names the row and the value.
        if (std::string(c.number) == "85") {
            EXPECT_NE(log.find("badge row 85: PhotoFile \"../x.pcx\""), std::string::npos) << log;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(badges() / "x.pcx"));
}

TEST_P(TokenBadgeTest, WithPictureOnlyOffTheLogoShowsAfterOpening) {
    const auto logo = site.root() / "clogo.bmp";
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(logo.string()), "BMP"));
    badgingSite("Picture Only=N\n[Database Prefs]\nCLogoFile=" + logo.string() + "\n");
    addCard("90", "Ninety");
    // The row has no photo, which would give "NO IMAGE AVAILABLE." if the card's own picture were
    // asked for.
    putBadgeRow(90, "");
    open(EditDialog::ModeEdit, "90");
    EXPECT_TRUE(pictureShown()) << "the logo, not the card's message";
    // The logo is 64 pixels wide on disk, so equal widths show that it was scaled to the control.
    EXPECT_EQ(editor_->Picture()->Image()->width, editor_->Picture()->DisplaySize().width());
}

TEST_P(TokenBadgeTest, AStoreWritesTheBadgeRowAndACardWithoutOneCountsAsChanged) {
    badgingSite("Picture Only=Y\nTemplate0=sample\nTemplate5=Contractor\n");
    addCard("60", "Sixty");
    TokenEdit &edit = open(EditDialog::ModeEdit, "60");
    EXPECT_TRUE(edit.IsChanged()) << "no badge row yet";
    ASSERT_TRUE(edit.SaveNow(EditDialog::ModeEdit));
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(60, row));
    EXPECT_STREQ(row.Text("Name"), "Sixty");
    EXPECT_TRUE(edit.BadgeWritten());
    EXPECT_FALSE(edit.IsChanged()) << "the row is there now";
    // The argument is a position in the box, not a template number: entry 1 is "5 - Contractor",
    // so the row must end up with template 5.
    templates()->SetSelIndex(1);
    EXPECT_TRUE(edit.IsChanged()) << "another template";
    ASSERT_TRUE(edit.SaveNow(EditDialog::ModeEdit));
    ASSERT_TRUE(badgeRow(60, row));
    EXPECT_EQ(row.Number("Template"), 5);
    EXPECT_FALSE(edit.IsChanged());
}

TEST_P(TokenBadgeTest, GetVideoNeedsANumberAndAName) {
    badgingSite("Picture Only=Y\nEnabled=Y\n");
    open(EditDialog::ModeNew);
    // The name is emptied so that the request has to stop at the message box, before the capture
    // timer starts.
    editor_->control<QLineEdit>(TokenEdit::NameId)->clear();
    ui::BoxRecorder boxes;
    click(TokenEdit::GetVideoId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "You need a card number and a name");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_FALSE(editor_->CaptureTimerRunning());
}

// A new card, Video 2: stored first, selected, "[BITMAP]", polled until the capture window is
// gone, then its picture replaces the logo; then its badge printed.
TEST_P(TokenBadgeTest, GetVideoStoresSelectsCapturesAndShowsTheNewPicture) {
    std::filesystem::create_directories(pictures());
    writeIni("[Badge]\nExists=Y\nEnabled=Y\nVideo=2\nPicture Only=N\nBadgeLoading=100\nBadgePath=" +
             (badges() / "velcor.idc").string() + "\n[Badge Designer]\nTrace File=" + trace().string() + "\nPrinter=" +
             (site.root() / "badge.pdf").string() + "\n");
    designer_.setProcessChannelMode(QProcess::ForwardedChannels);
    designer_.start(QStringLiteral(BADGE_DESIGNER), {});
    ASSERT_TRUE(designer_.waitForStarted());
    // The designer must have its window up before the program starts, as the start-up talks to it.
    // The 20 seconds are an upper limit; the wait ends as soon as the window is found.
    ASSERT_TRUE(waitFor([] { return ipc::findWindow("", "Velcor Access Badge[Master Mode]").has_value(); }, 20000));
    ui::BoxRecorder boxes;
    startList();
    CardDataWindow &w = window();
    ASSERT_TRUE(waitFor([&] { return w.BadgeStartupState() == 6 && !w.BadgingBusy(); }, 30000))
        << "the start-up opened the layout";
    open(EditDialog::ModeNew);
    editor_->control<QLineEdit>(TokenEdit::NumberId)->setText("1234");
    editor_->control<QLineEdit>(TokenEdit::NameId)->setText("Jane Doe");
    EXPECT_FALSE(pictureShown()) << "no logo file: " << pictureText();

    // The answer is queued before the click, because the question is asked and answered while
    // click() runs.
    boxes.answers.push_back(ui::AnswerYes); // "must be saved before proceeding"
    click(TokenEdit::GetVideoId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Card");
    EXPECT_FALSE(editor_->control(TokenEdit::NumberId)->isEnabled()) << "a stored new card keeps its number";
    EXPECT_FALSE(editor_->control(ui::IdCancel)->isEnabled());
    pxBadgeRecord row;
    ASSERT_TRUE(badgeRow(1234, row));
    ASSERT_TRUE(waitFor([] { return ipc::findWindow("", "Bitmap Capture Window").has_value(); }, 10000));
    EXPECT_TRUE(editor_->CaptureTimerRunning());
    EXPECT_TRUE(editor_->control(TokenEdit::GetVideoId)->isEnabled());
    const auto capture = ipc::findWindow("", "Bitmap Capture Window");
    ASSERT_TRUE(capture);
    // Posting does not wait for the window to close, so the test next waits for the editor's
    // polling to notice and stop its timer.
    ipc::postWindowMessage(*capture, {CloseMessage, 0, 0});
    ASSERT_TRUE(waitFor([&] { return !editor_->CaptureTimerRunning(); }, 15000));
    ASSERT_TRUE(badgeRow(1234, row));
    // Twelve characters are a name of eight, a dot and an extension of three, as in
    // "GOOD0001.PCX".
    EXPECT_EQ(std::string(row.Text("PhotoFile")).size(), 12u) << row.Text("PhotoFile");
    EXPECT_TRUE(pictureShown()) << pictureText();
    EXPECT_EQ(pictureText(), "");

    click(TokenEdit::PrintBadgeId);
    ASSERT_TRUE(waitFor([&] { return readFile(trace()).find("execute \"[PRINT]\": ok\n") != std::string::npos; }));
    EXPECT_TRUE(editor_->control(TokenEdit::PrintBadgeId)->isEnabled());
    EXPECT_EQ(boxes.boxes.size(), 1u) << "stored already: no question";
    // Read after the [PRINT] line has turned up, so the earlier lines of the select and the
    // capture are in the text too.
    const std::string text = readFile(trace());
    const auto at = [&](const std::string &line) { return text.find(line); };
    const std::size_t select = at("execute \"[SELECT WHERE DataKey = 1234]\": ok\n");
    const std::size_t bitmap = at("execute \"[BITMAP]\": ok\n");
    // Both positions are asserted before they are compared: npos is the largest value, so a
    // missing [BITMAP] line would otherwise pass as coming after the select.
    ASSERT_NE(select, std::string::npos) << text;
    ASSERT_NE(bitmap, std::string::npos) << text;
    EXPECT_LT(select, bitmap);
    EXPECT_NE(at("capture 1234: PhotoFile "), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Engines, TokenBadgeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "SqlServer" : "TableFiles";
                         });
