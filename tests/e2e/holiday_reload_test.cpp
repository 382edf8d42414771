// Holidays reloaded into a panel, end to end: the card program's windows (as the program makes
// them) on the main job's site, the I/O server (zemtra as a process) running the network on a
// serial port the site maps to the panel simulator's pseudo-terminal, a 4420e at address 5. A
// list-1 holiday made in the holiday list, OK and Yes to the reload: the APM is marked, its
// "modified" leaves on the card program's queue timer, the I/O server sends the panel both
// holiday lists (the new holiday, and a clear for every other entry), and the mark goes back.
#include "card/schedules/holiday_dialog.h"
#include "common/pxtables/pxtables.h"
#include "tests/card/shell/card_window_fixture.h"
#include "tests/e2e/e2e_program.h"
#include "tests/e2e/plant_programs.h"
#include "tests/e2e/plant_rows.h"

#include <QAbstractButton>

namespace orvessa::test {
namespace {

constexpr int kSentMs = 60000;

class HolidaysToThePanel : public CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        e2e::addPlantRows({.port = "COM1:", .protocol = "4420e", .apmType = "4420e"});
        pxAPM4420eRecord model;
        model.SetText("Name", "Gate");
        model.SetText("Network", "Plant");
        EXPECT_TRUE(pxAPM4420e().Insert(model));
    }
    // What the panels received, from the simulator's trace ("<- " lines, joined as they came).
    static std::string receivedBy(const std::string &trace) {
        std::string received;
        std::size_t start = 0;
        while (start < trace.size()) {
            std::size_t end = trace.find('\n', start);
            if (end == std::string::npos)
                end = trace.size();
            if (trace.compare(start, 3, "<- ") == 0)
                received += trace.substr(start + 3, end - start - 3);
            start = end + 1;
        }
        return received;
    }
    static void press(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QAbstractButton>(id), Qt::LeftButton); }
};

TEST_F(HolidaysToThePanel, ANewListOneHolidayReachesThePanelWithTheClearsOfEveryOtherEntry) {
    e2e::PlantPrograms plant({"--network", "--apm", "5:4420e", "--trace"});
    ASSERT_NO_FATAL_FAILURE(plant.start(
        [&](const std::string &ports) { writeIni(ports + "[Database Prefs]\nWhen=Now\n"); },
        "Plant", nullptr, "COM1:"));
    Program &panels = plant.panels, &server = plant.server();
    ASSERT_EQ(e2e::apmModified(), "N");
    const std::size_t seenBefore = panels.log().size();

    CardDataWindow &w = startLoggedOn("ADMIN");
    ui::queueDialogDriver([](ui::Dialog &d) {
        ui::queueDialogDriver([](ui::Dialog &editor) {
            editor.control<QLineEdit>(HolidayEditDialog::NameId)->setText("Xmas");
            editor.control<QLineEdit>(HolidayEditDialog::StartDateId)->setText("12/25");
            editor.control<QLineEdit>(HolidayEditDialog::StartTimeId)->setText("00:00");
            editor.control<QLineEdit>(HolidayEditDialog::StopDateId)->setText("12/25");
            editor.control<QLineEdit>(HolidayEditDialog::StopTimeId)->setText("23:59");
            press(editor, ui::IdOk);
        });
        press(d, ListHolidayDialog::New1Id);
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerYes};
        press(d, ui::IdOk);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    });
    EXPECT_TRUE(w.command(card::CmHolidays));
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);

    std::vector<std::string> expected{"H 05-10;00:00,12/25-23:59,12/25"};
    for (int list = 1; list <= 2; ++list)
        for (int entry = list == 1 ? 1 : 0; entry < 10; ++entry)
            expected.push_back("H 05-" + std::to_string(list) + std::to_string(entry) + ";00:00,00/00-00:00,00/00");
    ASSERT_TRUE(waitFor(
        [&] {
            const std::string &log = panels.log();
            return log.find(expected.back(), seenBefore) != std::string::npos &&
                   log.find(expected.front(), seenBefore) != std::string::npos;
        },
        kSentMs))
        << panels.log().substr(seenBefore) << server.log();
    // Each once; the I/O server queues a panel's holiday lines last entry first.
    const std::string received = receivedBy(panels.log().substr(seenBefore));
    for (const std::string &holiday : expected) {
        const std::size_t at = received.find(holiday);
        EXPECT_NE(at, std::string::npos) << holiday << "\n" << received;
        if (at != std::string::npos) {
            EXPECT_EQ(received.find(holiday, at + 1), std::string::npos) << holiday << " once";
        }
    }
    EXPECT_TRUE(waitFor([] { return e2e::apmModified() == "N"; }, kSentMs)) << "the mark goes back once sent\n"
                                                                       << server.log();
    stop();
    EXPECT_EQ(server.stop(), 0) << server.log();
}

} // namespace
} // namespace orvessa::test
