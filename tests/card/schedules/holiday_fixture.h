#pragma once
// The card program's windows with an operator logged on, over a site of table files, the
// holiday table and APM rows written as other programs leave them, and the I/O server's command
// mailslot read where the server reads it: the holiday list runs as command 110 runs it, shown
// modeless so a test can drive it, its editors modal and driven by queued drivers.
#include "card/schedules/holiday_dialog.h"
#include "dbshell/queue/dispatch_queue.h"
#include "platform/ipc/mailslot.h"
#include "tests/card/schedules/holiday_rows_helpers.h"
#include "tests/card/shell/card_window_fixture.h"
#include "tests/support/slot_commands.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvessa::test {

using holidays::addApm;
using holidays::addHoliday;
using holidays::apmModified;
using holidays::flags;
using holidays::holiday;

class HolidayTest : public CardWindowTest {
protected:
    // 0x01 opens the Schedules menu; 0x02 is the holidays' edit right.
    static constexpr std::uint32_t kChanger = 0x03, kViewer = 0x01;

    void SetUp() override {
        CardWindowTest::SetUp();
        addOperators({{"CHANGER", kChanger}, {"VIEWER", kViewer}});
        slot_.setSignalDelivery(false);
        ASSERT_TRUE(slot_.open("messages")) << slot_.lastError().text;
    }
    void TearDown() override {
        list_.reset();
        table_.reset();
        CardWindowTest::TearDown();
    }

    ListHolidayDialog &openList(const std::string &user = "CHANGER") {
        startLoggedOn(user);
        table_ = std::make_unique<pxHoliday>();
        list_ = std::make_unique<ListHolidayDialog>(&window(), *table_);
        list_->create();
        QTest::qWait(10);
        return *list_;
    }

    // The lines of a box, in order.
    QStringList rows(int list) const {
        QStringList out;
        for (int i = 0; i < list_->Box(list)->GetCount(); ++i)
            out << list_->Box(list)->GetString(i);
        return out;
    }
    QString selected(int list) const { return list_->Box(list)->GetSelString(); }
    // Clicks the line as the operator does, so the dialog hears of it.
    void select(int list, const QString &name) const {
        auto *box = list_->Box(list);
        const QModelIndex line = box->model()->index(box->FindExactString(name), 0);
        ASSERT_TRUE(line.isValid()) << name.toStdString();
        box->scrollTo(line);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(line).center());
    }
    void doubleClick(int list, const QString &name) const {
        select(list, name);
        auto *box = list_->Box(list);
        const QModelIndex line = box->model()->index(box->FindExactString(name), 0);
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(line).center());
    }
    bool on(int id) const { return list_->control(id)->isEnabled(); }
    QString caption(int id) const { return list_->control<QAbstractButton>(id)->text(); }
    void press(int id) const { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }

    // The next editor: checks its mode, then does what the test says.
    static void nextEditor(int mode, std::function<void(HolidayEditDialog &)> act) {
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<HolidayEditDialog *>(&d);
            ASSERT_NE(editor, nullptr) << "the editor opened";
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    static std::string text(HolidayEditDialog &e, int id) { return e.control<QLineEdit>(id)->text().toStdString(); }
    static void type(HolidayEditDialog &e, int id, const std::string &value) {
        e.control<QLineEdit>(id)->setText(QString::fromStdString(value));
    }
    // Fills the form and presses OK: true when the editor closed.
    static bool save(HolidayEditDialog &e, const std::string &name, const std::string &startDate = "12/25",
                     const std::string &startTime = "00:00", const std::string &stopDate = "12/25",
                     const std::string &stopTime = "23:59") {
        type(e, HolidayEditDialog::NameId, name);
        type(e, HolidayEditDialog::StartDateId, startDate);
        type(e, HolidayEditDialog::StartTimeId, startTime);
        type(e, HolidayEditDialog::StopDateId, stopDate);
        type(e, HolidayEditDialog::StopTimeId, stopTime);
        e.closeWindow(ui::IdOk);
        return !e.isVisible();
    }

    // Every command the I/O server's slot holds, as "verb path".
    std::vector<std::string> commands() { return commandsIn(slot_); }

    std::unique_ptr<pxHoliday> table_;
    std::unique_ptr<ListHolidayDialog> list_;
    ipc::MailslotReader slot_;
};

} // namespace orvessa::test
