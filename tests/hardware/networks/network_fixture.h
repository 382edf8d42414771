#pragma once
// The hardware-setup program's windows with an operator logged on, over a site of table files
// with the built-in rows, and the I/O server's command mailslot read where the server reads
// it: the network list and editor run as the Networks command runs them.
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/list_items.h"
#include "hardware/networks/network_dialog.h"
#include "hardware/networks/network_edit.h"
#include "platform/ipc/mailslot.h"
#include "tests/dbshell/shell/shell_window_fixture.h"
#include "tests/support/slot_commands.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>
#include <map>
#include <optional>

namespace orvessa::test {

using Fields = std::map<std::string, std::string>;

class NetworkTest : public ShellWindowTest {
protected:
    static constexpr std::uint32_t kChanger = 0x0400 | 0x0800, kViewer = 0x0400;

    void SetUp() override {
        ShellWindowTest::SetUp();
        addOperators({{"CHANGER", kChanger}, {"VIEWER", kViewer}});
        slot_.setSignalDelivery(false);
        ASSERT_TRUE(slot_.open("messages")) << slot_.lastError().text;
    }
    void TearDown() override {
        editor_.reset();
        item_.reset();
        tables_.reset();
        ShellWindowTest::TearDown();
    }

    // The shell with the operator logged on and the Networks command's tables open.
    void openShell(const std::string &user = "CHANGER") {
        startLoggedOn(user);
        tables_ = std::make_unique<NetworkTables>();
    }
    NetworkTables &tables() { return *tables_; }

    // Fields given by their display names, the same on table files and on the SQL server (its
    // column names differ).
    template <typename Table> static void setFields(pxRecord &row, const Fields &fields) {
        Table table;
        for (const auto &[field, value] : fields) {
            char name[32] = {};
            int at = 0;
            while (at < table.FieldCount && field != table.GetFieldName(at, name))
                ++at;
            ASSERT_LT(at, table.FieldCount) << field;
            pxSetText(row, at, value);
        }
    }

    // Rows as other programs or earlier runs left them.
    static void addNetwork(const std::string &name, const Fields &fields = {}) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        row.SetText("Type", "Direct");
        row.SetText("Protocol", "4420e");
        row.SetText("Baud Rate", "9600");
        row.SetText("Comm Port", "COM1:");
        row.SetText("In Use", "N");
        row.SetText("Connect Schedule", "<Always>");
        setFields<pxNetwork>(row, fields);
        ASSERT_TRUE(pxNetwork().Insert(row)) << name;
    }
    static void addPort(const std::string &id, const std::string &type, const Fields &fields = {}) {
        pxComportRecord row;
        row.SetText("Id", id);
        row.SetText("Type", type);
        setFields<pxComport>(row, fields);
        ASSERT_TRUE(pxComport().Insert(row)) << id;
    }
    static void addApm(const std::string &name, const std::string &network, const Fields &fields = {}) {
        pxAPMRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("Address", "1");
        row.SetText("Type", "4420e");
        row.SetText("Initialized", "Y");
        row.SetText("Modified", "N");
        setFields<pxAPM>(row, fields);
        ASSERT_TRUE(pxAPM().Insert(row)) << name;
    }
    static std::optional<pxNetworkRecord> network(const std::string &name) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        return pxNetwork().Find(row) ? std::optional(row) : std::nullopt;
    }
    static std::optional<pxComportRecord> port(const std::string &id) {
        pxComportRecord row;
        row.SetText("Id", id);
        return pxComport().Find(row) ? std::optional(row) : std::nullopt;
    }
    static std::optional<pxAPMRecord> apm(const std::string &name, const std::string &network) {
        pxAPMRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        return pxAPM().Find(row) ? std::optional(row) : std::nullopt;
    }

    // The editor as the list opens it, shown modeless so the test drives it.
    NetworkEdit &editExisting(const std::string &name, int mode = EditDialog::ModeEdit) {
        const auto row = network(name);
        EXPECT_TRUE(row.has_value()) << name;
        item_ = std::make_unique<NetworkData>(*row);
        item_->Allocate();
        *item_->Row() = *row;
        item_->Store(false);
        return show(mode);
    }
    NetworkEdit &editNew(int kind) {
        item_ = std::make_unique<NetworkData>(kind);
        item_->Allocate();
        item_->Store(true);
        return show(EditDialog::ModeNew);
    }
    NetworkEdit &show(int mode) {
        editor_ = std::make_unique<NetworkEdit>(&window(), *item_, mode, *tables_);
        editor_->create();
        QTest::qWait(10);
        return *editor_;
    }
    // OK pressed: true when the editor closed.
    bool pressOk() {
        editor_->closeWindow(ui::IdOk);
        return !editor_->isVisible();
    }

    // Controls of the open editor.
    ui::ComboBox &combo(int id) const { return *editor_->control<ui::ComboBox>(id); }
    std::string selected(int id) const { return combo(id).GetSelString().toStdString(); }
    QStringList entries(int id) const {
        QStringList out;
        for (int i = 0; i < combo(id).GetCount(); ++i)
            out << combo(id).GetString(i);
        return out;
    }
    // Chooses a line as the operator does: the selection changes and the editor hears of it.
    void choose(int id, const QString &text) {
        const int index = combo(id).FindExactString(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo(id).setCurrentIndex(index);
        editor_->notify(id, ui::Notify::SelectionChanged);
    }
    // On the box itself: a check box takes clicks on its box and label only.
    void click(int id) const {
        auto *box = editor_->control<QCheckBox>(id);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    bool checked(int id) const { return editor_->control<QCheckBox>(id)->isChecked(); }
    bool enabled(int id) const { return editor_->control(id)->isEnabled(); }
    std::string text(int id) const {
        if (auto *edit = editor_->control<QLineEdit>(id))
            return edit->text().toStdString();
        if (auto *edit = editor_->control<QPlainTextEdit>(id))
            return edit->toPlainText().toStdString();
        if (auto *label = editor_->control<QLabel>(id))
            return label->text().toStdString();
        return "<no control>";
    }
    void setText(int id, const std::string &value) const {
        if (auto *edit = editor_->control<QLineEdit>(id))
            edit->setText(QString::fromStdString(value));
        else if (auto *edit = editor_->control<QPlainTextEdit>(id))
            edit->setPlainText(QString::fromStdString(value));
    }

    // Every command the I/O server's slot holds, as "verb path".
    std::vector<std::string> commands() { return commandsIn(slot_); }

    std::unique_ptr<NetworkTables> tables_;
    std::unique_ptr<NetworkData> item_;
    std::unique_ptr<NetworkEdit> editor_;
    ipc::MailslotReader slot_;
};

} // namespace orvessa::test
