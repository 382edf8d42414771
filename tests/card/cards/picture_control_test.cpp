// The card picture control and its loading: a logo larger than the control is stretched to it,
// BMP and PCX load the same way, a file that cannot be shown leaves the control's text, and
// detaching the picture brings the text back.
#include "card/cards/picture_control.h"
#include "platform/ui/dialog.h"
#include "tests/support/temp_site.h"

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

constexpr int kDialog = 9171, kPicture = 104;

// A 640 x 480 logo whose four corners carry four colours.
constexpr QRgb kTopLeft = qRgb(255, 0, 0), kTopRight = qRgb(0, 255, 0), kBottomLeft = qRgb(0, 0, 255),
               kBottomRight = qRgb(255, 255, 0);

class PictureControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui::registerDialogResource(
            {kDialog, "Picture", {{kPicture, ui::ControlKind::Placeholder, "Picture", ui::StyleFramed, 0, 100, 100}}});
        dir_ = new test::TempDir;
        const std::string logo = "-size 640x480 xc:white -fill red -draw 'rectangle 0,0 159,119' "
                                 "-fill lime -draw 'rectangle 480,0 639,119' -fill blue -draw 'rectangle 0,360 159,479' "
                                 "-fill yellow -draw 'rectangle 480,360 639,479' ";
        for (const std::string &command : {logo + "BMP3:logo.bmp", logo + "-type palette logo.pcx",
                                           std::string("-size 8x8 xc:white BMP3:small.bmp")}) {
            const std::string line = "cd '" + dir_->str() + "' && convert " + command;
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        }
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string path(const std::string &name) { return (*dir_ / name).string(); }

    void SetUp() override {
        dialog_ = std::make_unique<ui::Dialog>(nullptr, kDialog);
        control_ = new TPictureControl(dialog_.get(), kPicture);
        dialog_->create();
    }
    void TearDown() override { dialog_.reset(); }

    QImage grabbed() const { return control_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The four corner pixels of what the control paints.
    static std::vector<QRgb> corners(const QImage &image) {
        const int r = image.width() - 1, b = image.height() - 1;
        return {image.pixel(0, 0) | 0xFF000000u, image.pixel(r, 0) | 0xFF000000u, image.pixel(0, b) | 0xFF000000u,
                image.pixel(r, b) | 0xFF000000u};
    }
    // True when what the control paints is its text on the plain background, not a picture.
    bool showsText() const {
        const QImage image = grabbed();
        const QRgb background = control_->palette().color(QPalette::Window).rgb();
        return image.pixel(image.width() / 2, 5) == background && image.pixel(5, image.height() / 2) == background;
    }

    static test::TempDir *dir_;
    std::unique_ptr<ui::Dialog> dialog_;
    TPictureControl *control_ = nullptr;
};
test::TempDir *PictureControlTest::dir_ = nullptr;

} // namespace

TEST_F(PictureControlTest, ALargeLogoIsStretchedToTheControlInEitherFormat) {
    ASSERT_EQ(dialog_->control(kPicture), control_);
    EXPECT_EQ(control_->text().toStdString(), "Picture");
    struct Case {
        const char *file;
        int kind;
    };
    for (const Case &c : {Case{"logo.bmp", CardPicture::Bmp}, Case{"logo.pcx", CardPicture::Pcx}}) {
        CardPicture picture(control_);
        ASSERT_EQ(picture.Load(path(c.file), c.kind), 0) << c.file;
        EXPECT_EQ(control_->Image(), &picture.Shown()) << c.file;
        EXPECT_EQ(picture.Shown().width, 100) << c.file;
        EXPECT_EQ(picture.Shown().height, 100) << c.file;
        EXPECT_FALSE(picture.Source().isAllocated()) << c.file << ": the source is freed once scaled";
        const QImage shown = grabbed();
        ASSERT_EQ(shown.size(), QSize(100, 100)) << c.file;
        EXPECT_EQ(corners(shown), (std::vector<QRgb>{kTopLeft, kTopRight, kBottomLeft, kBottomRight})) << c.file;
    }
    // Each picture detached itself when it went.
    EXPECT_EQ(control_->Image(), nullptr);
    EXPECT_TRUE(showsText());
}

TEST_F(PictureControlTest, WhatCannotBeShownLeavesTheText) {
    CardPicture picture(control_);
    struct Case {
        const char *name;
        std::string file;
        int kind;
        int result;
    };
    const Case cases[] = {
        {"missing BMP", path("none.bmp"), CardPicture::Bmp, image::kFileNotFound},
        {"missing PCX", path("none.pcx"), CardPicture::Pcx, image::kFileNotFound},
        {"a BMP read as PCX", path("logo.bmp"), CardPicture::Pcx, image::kUnreadablePcx},
        {"a PCX read as BMP", path("logo.pcx"), CardPicture::Bmp, image::kUnreadableBmp},
        {"another kind", path("logo.bmp"), 2, CardPicture::UnknownKind},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(picture.Load(c.file, c.kind), c.result) << c.name;
        EXPECT_EQ(control_->Image(), nullptr) << c.name;
        EXPECT_EQ(control_->text().toStdString(), "Picture") << c.name;
        EXPECT_TRUE(showsText()) << c.name;
    }
    // A file that fails after a picture was shown takes the old picture away.
    ASSERT_EQ(picture.Load(path("logo.bmp"), CardPicture::Bmp), 0);
    EXPECT_FALSE(showsText());
    EXPECT_EQ(picture.Load(path("none.bmp"), CardPicture::Bmp), image::kFileNotFound);
    EXPECT_EQ(control_->Image(), nullptr);
    EXPECT_FALSE(picture.Shown().isAllocated());
    EXPECT_TRUE(showsText());
    // An empty name changes nothing.
    ASSERT_EQ(picture.Load(path("logo.bmp"), CardPicture::Bmp), 0);
    EXPECT_EQ(picture.Load("", CardPicture::Bmp), 0);
    EXPECT_EQ(control_->Image(), &picture.Shown());
}

TEST_F(PictureControlTest, DetachingBringsTheTextBackOnTheNextPaint) {
    CardPicture picture(control_);
    // A small picture is stretched up as a large one is shrunk.
    ASSERT_EQ(picture.Load(path("small.bmp"), CardPicture::Bmp), 0);
    EXPECT_EQ(picture.Shown().width, 100);
    ASSERT_EQ(picture.Load(path("logo.bmp"), CardPicture::Bmp), 0);
    EXPECT_FALSE(showsText());
    control_->setText("NO IMAGE AVAILABLE.");
    EXPECT_FALSE(showsText()) << "the text shows only without a picture";
    control_->SetImage(nullptr);
    EXPECT_TRUE(showsText());
    EXPECT_EQ(control_->text().toStdString(), "NO IMAGE AVAILABLE.");
    // Attached again, and cleared by its owner.
    control_->SetImage(&picture.Shown());
    EXPECT_FALSE(showsText());
    picture.Clear();
    EXPECT_EQ(control_->Image(), nullptr);
    EXPECT_FALSE(picture.Shown().isAllocated());
    EXPECT_TRUE(showsText());
}
