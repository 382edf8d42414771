#pragma once
// The command dialogs on a private site: tables written as the I/O server keeps them, the
// I/O server's mailslot "messages" read by the test, and the station's command sender.
#include "client/commands/command_dialog.h"
#include "common/iodispatch.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/ipc/mailslot.h"
#include "platform/sound/sound.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "tests/client/shell/station_site.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

// The mailslot's commands as the tests compare them: the time field of a command sent now
// (between the two moments given) reads "<now>". The priority before it is 1 or 0.
inline std::string WithNow(std::string command, std::int64_t from, std::int64_t to) {
    for (const char *priority : {"`1`", "`0`"})
        for (std::int64_t t = from; t <= to; ++t) {
            const std::string field = priority + std::to_string(t) + "`";
            if (const std::size_t at = command.find(field); at != std::string::npos)
                return command.replace(at, field.size(), std::string(priority) + "<now>`");
        }
    return command;
}

class CommandDialogTest : public ::testing::Test {
protected:
    CommandDialogTest() : site("[Network]\nServerName=.\n") {
        manager = std::make_unique<pxManager>("Commander");
        dispatch = std::make_unique<IODispatch>();
        EXPECT_TRUE(slot.open("messages"));
        QObject::connect(&slot, &ipc::MailslotReader::messageReceived, [this](const QByteArray &m) {
            received.push_back(std::string(m.constData(), qstrnlen(m.constData(), m.size())));
        });
        sound::setSoundHook([this](const sound::SoundRequest &r) { beeps += r.kind == sound::SoundRequest::Kind::Beep; });
        sentFrom = timedate().GetSeconds();
    }
    ~CommandDialogTest() override {
        sound::setSoundHook({});
        ui::clearDialogDrivers();
        timedate::SetClock({});
    }

    client::CommandLink link() {
        return {dispatch.get(), [this] { return user; }, [this] { return mask; }};
    }

    void addNetwork(const std::string &name, const std::string &inUse = "Y", const std::string &type = "Direct") {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", type);
        row.SetText("In Use", inUse);
        ASSERT_TRUE(pxNetwork().Insert(row)) << name;
    }
    void addApm(const std::string &network, const std::string &name) {
        pxAPMRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        ASSERT_TRUE(pxAPM().Insert(row)) << name;
    }
    // The point row the I/O server keeps for every door and point.
    void setPoint(const std::string &network, const std::string &apm, const std::string &name, int state,
                  const std::string &shunted = "N") {
        pxPoint table;
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        const bool found = table.Find(row);
        row.SetText("Current State", std::to_string(state));
        row.SetText("Shunted", shunted);
        ASSERT_TRUE(found ? table.Update(row) : table.Insert(row)) << name;
    }
    void addDoor(const std::string &network, const std::string &apm, const std::string &name, int state,
                 const std::string &locked = "N") {
        pxAccessPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        row.SetText("Locked", locked);
        ASSERT_TRUE(pxAccessPoint().Insert(row)) << name;
        setPoint(network, apm, name, state);
    }
    template <typename Table, typename Row>
    void addNamedPoint(const std::string &network, const std::string &apm, const std::string &name, int state,
                       const std::string &openName, const std::string &closedName) {
        Row row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apm);
        row.SetText("Open Name", openName);
        row.SetText("Closed Name", closedName);
        ASSERT_TRUE(Table().Insert(row)) << name;
        setPoint(network, apm, name, state);
    }

    // Waits until count commands arrived (or a while longer, to see none came after them)
    // and hands them over, the time of a command sent now written "<now>".
    std::vector<std::string> takeSent(std::size_t count, int settleMs = 200) {
        (void)QTest::qWaitFor([&] { return received.size() >= count; }, 3000);
        QTest::qWait(settleMs);
        std::vector<std::string> out;
        for (const std::string &c : received)
            out.push_back(WithNow(c, sentFrom, timedate().GetSeconds()));
        received.clear();
        return out;
    }

    static void press(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QPushButton>(id), Qt::LeftButton); }
    static std::string text(ui::Dialog &d, int id) {
        if (auto *l = d.control<QLabel>(id))
            return l->text().toStdString();
        if (auto *b = d.control<QPushButton>(id))
            return b->text().toStdString();
        return "<no control>";
    }
    static bool enabled(ui::Dialog &d, int id) { return d.control(id)->isEnabled(); }

    StationSite site;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<IODispatch> dispatch;
    ipc::MailslotReader slot;
    std::vector<std::string> received;
    int beeps = 0;
    std::int64_t sentFrom = 0;
    std::string user = "OP1";
    std::int32_t mask = 0x1FFFF;
};

// A dialog of one class, opened by the test, and its list boxes as the operator works them.
template <typename Dialog>
class ListDialogTest : public CommandDialogTest {
protected:
    Dialog &open() {
        dialog.reset(new Dialog(nullptr, link()));
        dialog->create();
        return *dialog;
    }
    ui::ListBox *list(int id) { return dialog->template control<ui::ListBox>(id); }
    std::vector<std::string> lines(int id) {
        std::vector<std::string> names;
        for (int i = 0; i < list(id)->GetCount(); ++i)
            names.push_back(list(id)->GetString(i).toStdString());
        return names;
    }
    std::string selected(int id) { return list(id)->GetSelString().toStdString(); }
    // As a click picks the line.
    void choose(int id, const std::string &name) {
        const int index = list(id)->FindExactString(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        list(id)->setCurrentIndex(list(id)->Lines().index(index));
    }
    void doubleClick(int id, int line) {
        ui::ListBox *box = list(id);
        const QPoint at = box->visualRect(box->Lines().index(line)).center();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at); // the first click of the two
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<Dialog> dialog;
};

// 18 December 2026 at the given time, as the station's clock.
inline std::time_t December18(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The suite's seconds of a time (and date) on the station's clock.
inline std::string SecondsOf(const char *text) {
    timedate t;
    EXPECT_TRUE(t.Parse(text)) << text;
    return std::to_string(t.GetSeconds());
}

} // namespace orvessa::test
