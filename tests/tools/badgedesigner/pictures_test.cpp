// Pictures of a capture: read from the source, fitted to the photo, stored under fresh names the
// card program's image library reads; and the badge drawn from them.
#include "platform/image/image.h"
#include "platform/image/pcx_encoder.h"
#include "tests/support/temp_site.h"
#include "tools/badgedesigner/designer/pictures.h"
#include "tools/badgedesigner/designer/renderer.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using namespace badgedesigner;

namespace {

// Red at the sides, a green stripe in the middle.
QImage landscape() {
    // The stripe covers x 300 to 339, around the middle of the 640 columns, so a picture cut
    // off-centre shows up as the wrong colour.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is returned.
    QPainter(&picture).fillRect(QRect(300, 0, 40, 480), Qt::green);
    return picture;
}

// Both edges belong to the area, as QRect's right() and bottom() are its last pixels. Pure red has
// a qGray of 87 and pure green 127, so they count as dark too: an area that overlaps the red test
// picture would answer true without any text.
bool darkPixelIn(const QImage &image, const QRect &area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

TEST(CapturePictures, FittedToThePhotoAroundTheCentre) {
    const QImage fitted = fitPicture(landscape(), QSize(250, 320));
    ASSERT_EQ(fitted.size(), QSize(250, 320));
    // Scaled by 320/480 the picture is about 427 wide. Cut from its left edge, the stripe would
    // lie near x 200 to 226 and x 125 would be red; green here shows that the centre was kept.
    EXPECT_EQ(fitted.pixel(125, 160), qRgb(0, 255, 0)) << "the middle stays in the middle";
    EXPECT_EQ(fitted.pixel(0, 160), qRgb(255, 0, 0));
    EXPECT_EQ(testPortrait(QSize(200, 300)).size(), QSize(200, 300));
}

TEST(CapturePictures, StoredUnderFreshNamesTheImageLibraryReads) {
    orvessa::test::TempSite site;
    const auto folder = site.root() / "velcor.~~~";
    const QImage picture = fitPicture(landscape(), QSize(250, 320));
    std::string why;
    const auto first = storePicture(picture, folder.string(), &why);
    // The same picture goes to the same folder again, so a name made from the contents alone would
    // repeat and overwrite the first file.
    const auto second = storePicture(picture, folder.string(), &why);
    ASSERT_TRUE(first && second) << why;
    EXPECT_NE(*first, *second);
    for (const std::string &name : {*first, *second}) {
        EXPECT_EQ(name.size(), kPictureNameLength) << name;
        EXPECT_TRUE(name.ends_with(".PCX")) << name;
        orvessa::image::ImageInfo info;
        // The name comes back without its folder, so the two are joined here. Reading the header
        // through pcxinfo shows that the stored file is a PCX of the right size, beyond its
        // extension.
        ASSERT_EQ(orvessa::image::pcxinfo((folder / name).string(), &info), orvessa::image::kImageOk) << name;
        EXPECT_EQ(QSize(info.width, info.height), QSize(250, 320)) << name;
    }

    // A plain file stands where a parent folder is needed, so making the folder fails whatever
    // rights the test runs with.
    orvessa::test::writeFile(site.root() / "a-file", "x");
    EXPECT_FALSE(storePicture(picture, (site.root() / "a-file" / "pictures").string(), &why));
    EXPECT_EQ(why.rfind("cannot make the picture folder", 0), 0u) << why;
}

TEST(CapturePictures, SourcesAreReadByTheirContentsAndRefusedWhenNoPicture) {
    orvessa::test::TempSite site;
    const auto pcx = site.root() / "camera.pcx";
    QFile file(QString::fromStdString(pcx.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(orvessa::image::pcx::encode(landscape()));
    // Closed before loading, so that buffered bytes are in the file when loadPicture opens it.
    file.close();
    std::string why;
    const auto read = loadPicture(pcx.string(), &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->size(), QSize(640, 480));

    // Null contents mean that the file is not created, which gives the "is not found" case.
    struct Case {
        const char *name, *contents, *why;
    };
    // The first two have the same contents, yet only the .pcx name is expected to give a PCX code.
    // For the .jpg the reason is compared up to the bracket.
    for (const Case &c :
         {Case{"text.pcx", "not a picture", "is not a picture (PCX code -16)"},
          Case{"text.jpg", "not a picture", "is not a picture ("}, Case{"missing.png", nullptr, "is not found"}}) {
        const auto path = site.root() / c.name;
        if (c.contents)
            orvessa::test::writeFile(path, c.contents);
        EXPECT_FALSE(loadPicture(path.string(), &why)) << c.name;
        const std::string want = path.string() + " " + c.why;
        EXPECT_EQ(why.substr(0, want.size()), want) << c.name;
    }
}

TEST(BadgeRenderer, ThePictureFillsThePhotoAndTextsStayInTheirBoxes) {
    const BadgeTemplate badge = BadgeLayout::sample().templates()[0];
    BadgeContent content;
    content.texts[0] = "A name far too long for the box it is printed in, however small the letters get";
    content.texts[1] = "1234";
    // Exactly the photo's size, so the colour at its centre does not depend on how a picture is
    // fitted.
    QImage picture(badge.photo.size(), QImage::Format_RGB32);
    picture.fill(Qt::red);
    content.picture = picture;

    const QImage withPicture = renderBadge(badge, content);
    ASSERT_EQ(withPicture.size(), QSize(kCardWidth, kCardHeight));
    EXPECT_EQ(withPicture.pixel(badge.photo.center()), qRgb(255, 0, 0));
    for (const TextItem &item : badge.texts) {
        // Only these two fields were given a text, so the boxes of other fields must stay free of
        // dark pixels.
        const bool hasText = item.field == BadgeField::Name || item.field == BadgeField::CardNumber;
        EXPECT_EQ(darkPixelIn(withPicture, item.box), hasText) << badgeFieldName(item.field);
        // The strip runs to the card's edge and leaves one column free beside the box. On a card
        // 856 wide, a box ending at x 799 gives x 801 to 855. The sample must have nothing dark
        // there, its red photo included.
        const QRect rightOfBox(item.box.right() + 2, item.box.top(), kCardWidth - item.box.right() - 2,
                               item.box.height());
        EXPECT_FALSE(darkPixelIn(withPicture, rightOfBox)) << badgeFieldName(item.field) << " stays in its box";
    }

    // A null picture must leave the photo area white; the name and card number are still in
    // content.
    content.picture = QImage();
    EXPECT_EQ(renderBadge(badge, content).pixel(badge.photo.center()), qRgb(255, 255, 255)) << "no picture, none drawn";
    EXPECT_EQ(renderBadge(badge, content, 2.0).size(), QSize(2 * kCardWidth, 2 * kCardHeight));
}
