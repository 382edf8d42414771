// Shows the card program's main frame as a person sees it and saves PNGs: the frame with an
// operator logged on, its General menu open, the Database Preferences dialog, the Operators list
// and editor (operator_shots.h), the holiday list and editor (holiday_shots.h), the
// time-schedule dialogs (schedule_shots.h), the Search Fields dialog (search_shots.h), the Misc Field
// Names and Card Defaults dialogs (defaults_shots.h), the card editor's Badge page (badge_shots.h), and the frame once
// the commander station's operator has logged off (nobody: the privilege-bound commands and the
// Cards, Access Groups and Schedules pop-ups grey). The program runs on a private site made for the
// purpose (an operator "ADMIN").
// Run under a real X server (scripts/screenshot uses xvfb-run): lunmar-screenshots <folder>
#include "card/shell/card_commands.h"
#include "card/shell/card_menus.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/shell/database_app.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "programs/lunmar/resources/lunmar_resources.h"
#include "tools/lunmar-screenshots/badge_shots.h"
#include "tools/lunmar-screenshots/card_group_shots.h"
#include "tools/lunmar-screenshots/defaults_shots.h"
#include "tools/lunmar-screenshots/holiday_shots.h"
#include "tools/lunmar-screenshots/operator_shots.h"
#include "tools/lunmar-screenshots/schedule_shots.h"
#include "tools/lunmar-screenshots/search_shots.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace orvessa;
using namespace orvessa::shots;

int main(int argc, char **argv) {
    QTemporaryDir site;
    useSite(site);
    ini::writeProfileString("Database Prefs", "When", "Next");
    ini::writeProfileString("Database Prefs", "KPIndex", "17");
    QApplication qt(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    RegisterLunmarResources();
    makeDatabase("Access Control");
    PrepareBadgeSite();

    TGeneralOptions options("Access Control");
    SetProgramOptions(&options);
    bool ok = true;
    {
        DatabaseApp app(argc, argv, CardProgram(), RespondToCardCommands);
        app.InitMainWindow();
        DataFrame *frame = app.Frame();
        // No commander station runs: the program's own logon.
        ui::queueDialogDriver([](ui::Dialog &logon) {
            QTest::keyClicks(logon.control<QLineEdit>(LogonUserIdEdit), QStringLiteral("ADMIN"));
            QTest::keyClicks(logon.control<QLineEdit>(LogonPasswordEdit), QStringLiteral("admin"));
            QTest::mouseClick(logon.control<QPushButton>(ui::IdOk), Qt::LeftButton);
        });
        frame->show();
        frame->move(40, 40);
        settle();
        ok = savePicture(screenAround(frame), dir, "lunmar-operator.png") && ok;

        QMenu *general = frame->popupMenu(card::GeneralPopup);
        const QRect title = frame->menuBar()->actionGeometry(general->menuAction());
        general->popup(frame->menuBar()->mapToGlobal(title.bottomLeft()));
        settle();
        QMenu *defaults = general->actions().at(2)->menu();
        general->setActiveAction(general->actions().at(2));
        defaults->popup(general->mapToGlobal(general->actionGeometry(general->actions().at(2)).topRight()));
        settle();
        ok = savePicture(QGuiApplication::primaryScreen()->grabWindow(0, frame->x(), frame->y(), 420,
                                                               frame->frameGeometry().height() + 170),
                  dir, "lunmar-menu.png") &&
             ok;
        defaults->hide();
        general->hide();

        ui::queueDialogDriver([&](ui::Dialog &prefs) {
            prefs.move(frame->x(), frame->y() + frame->frameGeometry().height() + 10);
            settle();
            ok = savePicture(prefs.grab(), dir, "lunmar-preferences.png") && ok;
            QTest::mouseClick(prefs.control<QPushButton>(ui::IdCancel), Qt::LeftButton);
        });
        frame->command(card::CmPreferences);
        ok = SaveOperatorShots(*frame->Client(), dir) && ok;
        ok = SaveBadgeScreenshots(*frame, dir) && ok; // before the 50,000 cards of the card groups
        ok = SaveCardGroupScreenshots(*frame, dir) && ok;
        ok = SaveDefaultsScreenshots(*frame, dir) && ok;
        // Before the holidays, which log the clerk on.
        ok = SaveScheduleScreenshots(*frame, dir) && ok;
        ok = SaveHolidayScreenshots(*frame, dir) && ok;
        ok = SaveSearchScreenshots(*frame, dir) && ok;

        // The commander station's operator logs off.
        frame->Client()->EvOperatorChanged(std::string());
        settle();
        ok = savePicture(screenAround(frame), dir, "lunmar-nobody.png") && ok;
    }
    SetProgramOptions(nullptr);
    return ok ? 0 : 1;
}
