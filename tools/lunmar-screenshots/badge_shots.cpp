// The card editor's Badge page, opened from the card list: a card with its picture, and one
// without a badge row.
#include "tools/lunmar-screenshots/badge_shots.h"

#include "card/cards/token_dialog.h"
#include "card/cards/token_edit.h"
#include "card/shell/card_menus.h"
#include "common/pxtables/badge.h"
#include "custlib/tab_sheet.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/shell/data_frame.h"
#include "platform/image/pcx_encoder.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QFile>
#include <QPainter>
#include <QTest>
#include <filesystem>

namespace orvessa {

namespace {

// The path is worked out on the first call and kept, so the site root must be set before
// PrepareBadgeSite runs. A later change of the root would not be noticed here.
const std::string &badgeFolder() {
    static const std::string folder = paths::siteRoot().string() + "/badges";
    return folder;
}

// A head and shoulders on a blue ground, as a capture gives it.
QImage portrait() {
    QImage picture(240, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x3A, 0x6E, 0xA5));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2B, 0x2B, 0x33));
    // The parts are painted back to front: shoulders, face, hair. This ellipse reaches down to y
    // 390 in a picture 300 high, so only its upper part shows.
    painter.drawEllipse(QRectF(30, 190, 180, 200));
    painter.setBrush(QColor(0xE8, 0xBE, 0x9C));
    painter.drawEllipse(QRectF(72, 60, 96, 120));
    painter.setBrush(QColor(0x4A, 0x32, 0x20));
    // QPainter measures angles in sixteenths of a degree, so 180 * 16 is a half turn from the
    // right-hand side, the upper half of the ellipse.
    painter.drawChord(QRectF(68, 52, 104, 80), 0, 180 * 16);
    return picture;
}

// Writes the card row and then the index rows for the same number and name. Both steps get the
// same two values, so the index agrees with the card.
void addCard(const std::string &number, const std::string &name) {
    pxCardRecord row;
    row.SetText("Number", number);
    row.SetText("Name", name);
    row.SetText("Status", "A");
    pxCard().Insert(row);
    InsertCardIndexRows(number, name);
}

// Only card 2001 gets a badge row and a picture file. Card 2002 goes without on purpose, for the
// picture of a card that has no badge record.
void addCards() {
    addCard("2001", "Doe, Jane");
    addCard("2002", "Roe, Richard");
    pxBadgeRecord badge;
    badge.SetNumber("Datakey", 2001);
    // Matches Template3, Visitor, which PrepareBadgeSite writes to the INI.
    badge.SetNumber("Template", 3);
    badge.SetText("PhotoFile", "JANE0001.PCX");
    badge.SetText("Name", "Doe, Jane");
    badge.SetText("CardNumber", "2001");
    pxBadge().Insert(badge);
    // QFile creates the file but not its folder, so PrepareBadgeSite must have made the folder
    // already. The badge row holds just the file name.
    QFile file(QString::fromStdString(badgeFolder() + "/velcor.~~~/JANE0001.PCX"));
    if (file.open(QIODevice::WriteOnly))
        file.write(image::pcx::encode(portrait()));
}

} // namespace

void PrepareBadgeSite() {
    std::filesystem::create_directories(badgeFolder() + "/velcor.~~~");
    ini::writeProfileString("Badge", "Exists", "Y");
    ini::writeProfileString("Badge", "Picture Only", "Y");
    ini::writeProfileString("Badge", "BadgePath", badgeFolder() + "/velcor.idc");
    ini::writeProfileString("Badge", "Template0", "Employee");
    ini::writeProfileString("Badge", "Template3", "Visitor");
    ini::writeProfileString("Badge", "Template12", "Contractor");
}

bool SaveBadgeScreenshots(DataFrame &frame, const QDir &dir) {
    pxBadge().Create();
    addCards();
    bool ok = true;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &list = static_cast<TokenDialog &>(d);
        d.move(frame.x(), frame.y() + frame.frameGeometry().height() + 10);
        // Waits up to 20 seconds for loading to end with exactly two rows, the cards added above.
        // Cards added by other steps before this one would make the wait run out and the result
        // false.
        ok = QTest::qWaitFor([&] { return !list.IsLoading() && list.List()->GetCount() == 2; }, 20000) && ok;
        for (const auto &[row, name] : {std::pair{0, "lunmar-badge-picture.png"},
                                        std::pair{1, "lunmar-badge-no-record.png"}}) {
            list.List()->SetSelIndex(row);
            // The editor's driver is queued before CmEdit opens the editor. The name is copied by
            // an explicit capture because C++17 does not let a lambda capture a structured binding
            // directly.
            ui::queueDialogDriver([&, name = name](ui::Dialog &e) {
                e.move(frame.x() + 30, frame.y() + 30);
                auto *tabs = e.findChild<TTabSheet *>();
                for (int i = 0; tabs && i < tabs->count(); ++i)
                    if (tabs->tabText(i) == QStringLiteral("Badge"))
                        tabs->setCurrentIndex(i);
                shots::settle();
                ok = shots::savePicture(e.grab(), dir, name) && ok;
                // Cancel closes the editor, so the loop can go on to the next card.
                e.closeWindow(ui::IdCancel);
            });
            list.CmEdit();
        }
        d.closeWindow(ui::IdOk);
    });
    frame.command(card::CmCards);
    return ok;
}

} // namespace orvessa
