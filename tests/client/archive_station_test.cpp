// The station opens the archiving dialog: command 152 in manual mode with the operator's rights,
// and the automatic-archiving check, when an archive is due, in automatic mode once the next
// time has moved on.
#include "client/archive_dialog.h"
#include "common/auto_archive_prefs.h"
#include "platform/ini/ini.h"
#include "tests/client/station_fixture.h"

#include <QCheckBox>
#include <QLineEdit>

namespace orvessa::test {
namespace {

using client::TArchiveDialog;

// Adds nothing to the station fixture beyond a suite name of its own. Both tests queue a driver
// for the dialog first and then trigger it. The driver inspects the dialog while it is open and
// closes it with Cancel.
class ArchiveStationTest : public StationTest {};

TEST_F(ArchiveStationTest, Command152OpensTheDialogWithTheOperatorsRights) {
    // The rights are bit 0x1 alone: enough to enable the command, while the controls that need bit
    // 0x2 stay disabled inside the dialog.
    site.addOperators({{"VIEWER", "pw", 0x1}});
    ZandrelWindow &w = startLoggedOn("VIEWER", "pw");
    EXPECT_TRUE(w.IsCommandEnabled(client::CmArchiveId)) << "bit 0x1";
    bool opened = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto *archive = dynamic_cast<TArchiveDialog *>(&d);
        ASSERT_TRUE(archive);
        // Without this flag a dialog that never opened would pass unnoticed, because the
        // expectations in here would simply not run.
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
        // Read from the stored profile while the dialog is still open. A missing entry reads as
        // "0", which is not later than now, so it fails too.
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
    // The preferences outlive this test's window reference, so the frequency and next time are put
    // back to zero at the end.
    prefs.SetFrequency(0);
    prefs.SetNext(0);
}

} // namespace
} // namespace orvessa::test
