#pragma once
// A station site with an archive folder, and an archiving run as the station starts it: command
// 152, Keep History off, answered Yes; the dialog closes after the run.
#include "client/archive/archive_dialog.h"
#include "tests/client/shell/station_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <filesystem>
#include <string>

namespace orvessa::test {

// Command 152 on the station, Keep History off, answered Yes; back once the dialog has closed.
inline void ArchiveFromTheStation(ZandrelWindow &w) {
    ui::BoxRecorder boxes;
    boxes.answers.push_back(ui::AnswerYes);
    bool ran = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ASSERT_EQ(d.resourceId(), client::ArchiveDialogId);
        d.control<QCheckBox>(client::ArchiveKeepHistoryId)->setChecked(false);
        QTest::mouseClick(d.control<QPushButton>(client::ArchiveButtonId), Qt::LeftButton);
        ran = QTest::qWaitFor([&] { return !d.isRunning(); }, 30000);
    });
    w.command(client::CmArchiveId);
    EXPECT_TRUE(ran);
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().caption << ": " << boxes.boxes.back().text;
}

class ArchiveRunSite : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        std::filesystem::create_directories(archives);
        writeSiteIni();
    }
    // The settings with the archive folder, then `more`.
    void writeSiteIni(const std::string &more = "") const {
        site.writeIni("ArchiveDir=" + archives.string() + "\n[Network]\nServerName=.\n[Badge]\nEnabled=N\n" + more);
    }
    void TearDown() override {
        client::TArchiveDialog::StepHook = {};
        StationTest::TearDown();
    }

    void archiveFromTheStation(ZandrelWindow &w) { ArchiveFromTheStation(w); }

    const std::filesystem::path archives = site.site.root() / "archives";
};

} // namespace orvessa::test
