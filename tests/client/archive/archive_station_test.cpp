// The station opens the archiving dialog: command 152 in manual mode with the operator's rights,
// and the automatic-archiving check, when an archive is due, in automatic mode once the next
// time has moved on. A run after midnight makes the day tables around the new day.
#include "client/archive/archive_dialog.h"
#include "common/auto_archive_prefs.h"
#include "platform/ini/ini.h"
#include "tests/client/shell/station_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <ctime>
#include <filesystem>

namespace orvessa::test {
namespace {

using client::TArchiveDialog;

class ArchiveStationTest : public StationTest {};

TEST_F(ArchiveStationTest, Command152OpensTheDialogWithTheOperatorsRights) {
    site.addOperators({{"VIEWER", "pw", 0x1}});
    ZandrelWindow &w = startLoggedOn("VIEWER", "pw");
    EXPECT_TRUE(w.IsCommandEnabled(client::CmArchiveId)) << "bit 0x1";
    bool opened = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto *archive = dynamic_cast<TArchiveDialog *>(&d);
        ASSERT_TRUE(archive);
        opened = true;
        EXPECT_EQ(archive->GetMode(), TArchiveDialog::Manual);
        EXPECT_EQ(archive->windowTitle().toStdString(), "Archiving");
        for (int id : {client::ArchivePathId, client::ArchiveKeepHistoryId, client::ArchiveButtonId,
                       client::ArchiveBrowseId})
            EXPECT_FALSE(d.control(id)->isEnabled()) << id << ": no bit 0x2";
        EXPECT_TRUE(d.control(ui::IdOk)->isEnabled());
        d.closeWindow(ui::IdCancel);
    });
    w.command(client::CmArchiveId);
    EXPECT_TRUE(opened);
}

TEST_F(ArchiveStationTest, ADueArchiveMovesTheNextTimeOnAndOpensTheDialogInAutomaticMode) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    AutoArchivePrefs &prefs = ClientAutoArchivePrefs();
    prefs.SetFrequency(1);
    prefs.SetNext(1000); // long past
    bool opened = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto *archive = dynamic_cast<TArchiveDialog *>(&d);
        ASSERT_TRUE(archive);
        opened = true;
        EXPECT_EQ(archive->GetMode(), TArchiveDialog::Automatic);
        EXPECT_GT(std::stoll(ini::profileString("Commander Prefs", "AutoArchive Next", "0")), timedate().GetSeconds())
            << "moved on before the dialog opened";
        EXPECT_TRUE(d.control(client::ArchiveButtonId)->isEnabled());
        d.closeWindow(ui::IdCancel); // this archive is skipped
    });
    w.CheckAutoArchive();
    EXPECT_TRUE(opened);
    opened = false;
    w.CheckAutoArchive();
    EXPECT_FALSE(opened) << "not due again";
    prefs.SetFrequency(0);
    prefs.SetNext(0);
}

// The clock's reading at a local date and time (month 1-12).
std::time_t localTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The station started on 14 January and runs on past midnight: an archiving run that keeps no
// history then makes the tables of the 15th, the day before and the day after, whatever day
// the station wrote as "Today" at its start.
TEST_F(ArchiveStationTest, ARunAfterMidnightMakesTheDaysAroundTheNewDay) {
    namespace fs = std::filesystem;
    std::time_t now = localTime(2025, 1, 14, 23, 59);
    timedate::SetClock([&now] { return now; });
    const fs::path archives = site.site.root() / "archives";
    fs::create_directories(archives);
    ini::writeProfileString("Commander", "ArchiveDir", archives.string());
    ini::writeProfileString("Badge", "Enabled", "N");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(ini::profileString("Commander", "Today", ""), std::to_string(timedate().StartOfDay()))
        << "the monitoring client writes the day where the run reads it";

    now = localTime(2025, 1, 15, 0, 30);
    ui::BoxRecorder boxes;
    boxes.answers.push_back(ui::AnswerYes); // "... Proceed?"
    bool ran = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ASSERT_TRUE(dynamic_cast<TArchiveDialog *>(&d));
        d.control<QCheckBox>(client::ArchiveKeepHistoryId)->setChecked(false);
        QTest::mouseClick(d.control<QPushButton>(client::ArchiveButtonId), Qt::LeftButton);
        ran = QTest::qWaitFor([&] { return !d.isRunning(); }, 20000);
    });
    w.command(client::CmArchiveId);
    ASSERT_TRUE(ran);

    std::vector<std::string> days;
    for (const auto &entry : fs::directory_iterator(site.data()))
        if (const std::string name = entry.path().filename().string(); name.starts_with("hi") && name.ends_with(".db"))
            days.push_back(name);
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, (std::vector<std::string>{"hi011425.db", "hi011525.db", "hi011625.db"}));
}

} // namespace
} // namespace orvessa::test
