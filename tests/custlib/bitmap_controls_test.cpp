/*
 * Checks the bitmap controls and the splash window by pixels and geometry, and the free disk space
 * query by its numbers. A small generated picture is registered under an id, and a control built
 * over a dialog placeholder then shows it. The dialog or splash must be created before its size or
 * picture is examined, since layout and painting depend on that.
 */
#include "custlib/about_dialog.h"
#include "custlib/bitmap_controls.h"
#include "custlib/kit_artwork.h"
#include "custlib/splash.h"
#include "platform/ui/bitmaps.h"
#include "tests/custlib/kit_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <sys/statvfs.h>

using namespace orvessa;

namespace {

constexpr int TestPicture = 9101;

// 20 x 10: left half red, right half the light grey that takes the face colour.
QPixmap testPicture() {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(0xC0, 0xC0, 0xC0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(0xFF, 0, 0));
    return QPixmap::fromImage(image);
}

ui::DialogResource pictureDialog(int placeholderWidth) {
    return {9100, "Picture", {{90, ui::ControlKind::Placeholder, "", ui::StyleNone, 0, placeholderWidth, 40}}};
}

} // namespace

class BitmapControls : public test::KitTest {
protected:
    void SetUp() override {
        test::KitTest::SetUp();
        ui::registerBitmap(TestPicture, testPicture);
    }
};

TEST_F(BitmapControls, PictureIsCentredAndGreyTakesTheFaceColour) {
    ui::Dialog d(nullptr, pictureDialog(60));
    auto *control = new TXBitmapControl(&d, 90, TestPicture);
    d.create();
    QApplication::processEvents();
    ASSERT_EQ(control->size(), QSize(60, 40));
    EXPECT_EQ(control->BitmapWidth(), 20);
    const QImage shot = control->grab().toImage();
    // Centring leaves (60 - 20) / 2 = 20 pixels at the left and (40 - 10) / 2 = 15 above. The
    // offsets checked next fall in the red half (x = 2) and the grey half (x = 15) of the picture.
    const QPoint at = TXBitmapControl::PicturePosition(control->size(), QSize(20, 10));
    EXPECT_EQ(at, QPoint(20, 15));
    EXPECT_EQ(shot.pixel(at + QPoint(2, 2)), qRgb(0xFF, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(15, 5))), control->palette().color(QPalette::Button));
    EXPECT_EQ(shot.pixel(0, 5), qRgb(0x80, 0x80, 0x80)) << "sunken edge: dark left";
    EXPECT_EQ(shot.pixel(59, 5), qRgb(0xFF, 0xFF, 0xFF)) << "sunken edge: light right";
}

TEST_F(BitmapControls, APictureWiderThanTheControlStartsAtTheLeft) {
    // Plain centring would give (12 - 20) / 2 = -4 across; a negative offset becomes 0, separately
    // for each direction.
    EXPECT_EQ(TXBitmapControl::PicturePosition(QSize(12, 40), QSize(20, 10)), QPoint(0, 15));
    EXPECT_EQ(TXBitmapControl::PicturePosition(QSize(12, 6), QSize(20, 10)), QPoint(0, 0));
}

TEST_F(BitmapControls, BitmapControlMovesToTheCornerAtPictureSizePlusTwo) {
    // This control takes no separate picture id: its own id, 91, also selects the bitmap.
    ui::registerBitmap(91, testPicture);
    ui::Dialog d(nullptr, {9102, "Splash", {{ui::IdNone, ui::ControlKind::Text, "above"},
                                            {91, ui::ControlKind::Placeholder, "", ui::StyleNone, 0, 100, 100}}});
    auto *control = new TBitmapControl(&d, 91, TBitmapControl::Border3D);
    d.create();
    control->SetupWindow();
    // The 100 x 100 placeholder size is given up for the picture's 20 x 10 plus two pixels each
    // way.
    EXPECT_EQ(control->geometry(), QRect(0, 0, 22, 12));
}

TEST_F(BitmapControls, SplashTakesThePictureSizeCentredOnTheScreen) {
    TSplash splash(nullptr, 101, BitmapSplash, 0);
    splash.create();
    QApplication::processEvents();
    EXPECT_EQ(splash.size(), QSize(432, 281));
    EXPECT_EQ(splash.Picture()->geometry(), QRect(0, 0, 432, 281)) << "the picture fills the splash";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash.pos(), screen.topLeft() + TSplash::CentredPosition(screen.size(), QSize(432, 281)));
    // Unlike PicturePosition, a negative offset is kept: (400 - 432) / 2 = -16, so an oversized
    // splash overhangs both sides equally. Down the screen, 19 / 2 rounds down to 9.
    EXPECT_EQ(TSplash::CentredPosition(QSize(400, 300), QSize(432, 281)), QPoint(-16, 9));
    EXPECT_FALSE(splash.TimerRunning()) << "untimed";
    QTest::mouseClick(&splash, Qt::LeftButton);
    EXPECT_FALSE(splash.isRunning());
    EXPECT_EQ(splash.closeCode(), ui::IdCancel);

    // A last argument of 1 instead of 0 makes the splash timed, and Dismiss has to stop that
    // timer.
    TSplash timed(nullptr, 101, BitmapSplash, 1);
    timed.create();
    EXPECT_TRUE(timed.TimerRunning());
    timed.Dismiss();
    EXPECT_FALSE(timed.TimerRunning());
}

TEST_F(BitmapControls, FreeSpaceOfADriveOrAHostPath) {
    std::filesystem::create_directories(site.root() / "d");
    struct statvfs fs {};
    ASSERT_EQ(statvfs((site.root() / "d").c_str(), &fs), 0);
    const long long expected =
        static_cast<long long>(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize / 1048576ULL);
    // Only the drive folder "d" exists; the rest of the path need not. The tolerance of 2 MB
    // allows for other activity on the disk between the two measurements.
    EXPECT_NEAR(GetDiskFreeMB("D:\\History\\whatever"), expected, 2) << "in 64 bits, not cut at 4 GB";
    EXPECT_NEAR(GetDiskFreeMB(site.root().string()), expected, 2);
    EXPECT_EQ(GetDiskFreeMB("Q:\\"), -1) << "no such drive";
    EXPECT_EQ(GetDiskFreeMB("\\\\server\\share"), -1);
    EXPECT_EQ(GetDiskFreeMB(""), -1);
}
