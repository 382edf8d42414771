// The defaults commands' dialogs on a site whose fields are partly named, with two card groups,
// three badge templates and a company logo.
#include "tools/lunmar-screenshots/defaults_shots.h"

#include "card/cards/misc_fields.h"
#include "card/cards/token_edit.h"
#include "card/shell/card_menus.h"
#include "custlib/tab_sheet.h"
#include "dbshell/shell/data_frame.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>

namespace orvessa {

namespace {

// A 640 x 480 logo, larger than the picture area, so the shot shows it scaled down.
std::string makeLogo() {
    QImage logo(640, 480, QImage::Format_RGB32);
    QPainter p(&logo);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor(20, 60, 140));
    sky.setColorAt(1, QColor(120, 180, 230));
    p.fillRect(logo.rect(), sky);
    p.setBrush(QColor(250, 200, 40));
    p.setPen(Qt::NoPen);
    // The point is the centre and 130 both radii, so the disc spans y 70 to 330 and ends where the
    // text box begins.
    p.drawEllipse(QPoint(320, 200), 130, 130);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(90);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 330, 640, 140), Qt::AlignCenter, QStringLiteral("ORVESSA"));
    // Painting has to end before the image is saved, since the painter is still active on it until
    // then.
    p.end();
    // The site root comes from the environment, so the variable must be set before this runs. The
    // path returned is the one stored as CLogoFile.
    const std::string path = (QDir(qEnvironmentVariable("ORVESSA_SITE_ROOT")).filePath("clogo.bmp")).toStdString();
    logo.save(QString::fromStdString(path), "BMP");
    return path;
}

void addGroup(const char *name, int hash) {
    pxCardGroupNameRecord row;
    row.SetText("Name", name);
    row.SetText("CGHash", std::to_string(hash));
    pxCardGroupName().Insert(row);
}

// Takes both pages in one opening of the dialog. The driver is queued first because the command at
// the end is what opens the dialog, and Cancel leaves it without accepting anything.
bool shootMiscFields(DataFrame &frame, const QDir &dir) {
    bool ok = true;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        d.move(frame.x() + 40, frame.y() + 60);
        shots::settle();
        ok = shots::savePicture(d.grab(), dir, "lunmar-misc-fields.png") && ok;
        // The cast gives null when the control is missing or is not a tab sheet; the page is then
        // left as it is.
        if (auto *tabs = dynamic_cast<TTabSheet *>(d.control(MiscFieldDialog::TabsId)))
            tabs->setCurrentIndex(1);
        shots::settle();
        ok = shots::savePicture(d.grab(), dir, "lunmar-misc-fields-badge.png") && ok;
        d.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    frame.command(card::CmMiscFieldNames);
    return ok;
}

// Opens the dialog afresh for each picture, because the caller changes the INI settings between
// calls. The page is chosen before the window settles, so the picture shows that page fully drawn.
bool shootCardDefaults(DataFrame &frame, const QDir &dir, const char *name, int page) {
    bool ok = true;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        d.move(frame.x() + 40, frame.y() + 60);
        if (auto *tabs = dynamic_cast<TTabSheet *>(d.control(TokenEdit::TabsId)))
            tabs->setCurrentIndex(page);
        shots::settle();
        ok = shots::savePicture(d.grab(), dir, name) && ok;
        d.notify(ui::IdCancel, ui::Notify::Clicked);
    });
    frame.command(card::CmCardDefaults);
    return ok;
}

} // namespace

// Settings are written just before the dialog that shows them opens: field names first, then logo,
// groups and card defaults, then badging. Moving a write after its picture would leave it out of
// that picture.
bool SaveDefaultsScreenshots(DataFrame &frame, const QDir &dir) {
    ini::writeProfileString("Misc Fields", "Field_1", "Department");
    ini::writeProfileString("Misc Fields", "Field_2", "Phone");
    ini::writeProfileString("Misc Fields", "Field_11", "Badge Title");
    ini::writeProfileString("Misc Fields", "Field_12", "Company");
    bool ok = shootMiscFields(frame, dir);

    ini::writeProfileString("Database Prefs", "CLogoFile", makeLogo());
    addGroup("Day Staff", 1);
    addGroup("Contractors", 2);
    ini::writeProfileString("Card", "Name", "New Employee");
    ini::writeProfileString("Card", "Number", "+2000");
    ini::writeProfileString("Card", "Tracking", "Y");
    // Names a group by its text, so it has to match the Day Staff row added above.
    ini::writeProfileString("Card", "CG1", "Day Staff");
    ok = shootCardDefaults(frame, dir, "lunmar-card-defaults.png", TokenEdit::GeneralPage) && ok;

    ini::writeProfileString("Badge", "Enabled", "Y");
    ini::writeProfileString("Badge", "Template0", "sample");
    ini::writeProfileString("Badge", "Template1", "Employee");
    ini::writeProfileString("Badge", "Template2", "Visitor");
    // Number and name together refer to Template1, Employee, so a change to that entry needs the
    // same change here.
    ini::writeProfileString("Card", "Template", "1 - Employee");
    ok = shootCardDefaults(frame, dir, "lunmar-card-defaults-badge.png", TokenEdit::BadgePage) && ok;
    // Badging is switched off again so that it does not stay enabled for the pictures taken after
    // these. The field names, logo, templates and card defaults remain in the INI.
    ini::writeProfileString("Badge", "Enabled", "N");
    return ok;
}

} // namespace orvessa
