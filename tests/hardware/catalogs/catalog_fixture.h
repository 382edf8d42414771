#pragma once
// The graphic, instruction and module catalogs as the hardware-setup program runs them: its
// windows with an operator logged on, over a site of table files with the built-in rows, and
// the I/O server's command mailslot read where the server reads it (the catalogs queue
// nothing). Rows of the tables that name catalog entries are put in as other editors leave them.
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "dbshell/dialogs/exam_dialog.h"
#include "hardware/catalogs/catalog_resources.h"
#include "platform/ipc/mailslot.h"
#include "platform/ui/common_dialogs.h"
#include "tests/dbshell/shell/shell_window_fixture.h"

#include <QAbstractButton>

#include <algorithm>
#include <map>
#include <optional>

namespace orvessa::test {

using Fields = std::map<std::string, std::string>;

class CatalogTest : public ShellWindowTest {
protected:
    // 0x400 opens the configuration commands; 2 is the catalogs' right to change rows.
    static constexpr std::uint32_t kChanger = 0x0400 | 0x0002, kViewer = 0x0400;

    void SetUp() override {
        ShellWindowTest::SetUp();
        addOperators({{"CHANGER", kChanger}, {"VIEWER", kViewer}});
        slot_.setSignalDelivery(false);
        ASSERT_TRUE(slot_.open("messages")) << slot_.lastError().text;
    }
    void TearDown() override {
        list_.reset();
        ui::clearCommonDialogAnswers();
        ShellWindowTest::TearDown();
    }

    // A field's index by its display name, which is the same on table files and on the SQL
    // server; the field count when there is none.
    template <typename Table> static int fieldIndex(const std::string &field) {
        Table table;
        char name[32] = {};
        int at = 0;
        while (at < table.FieldCount && field != table.GetFieldName(at, name))
            ++at;
        return at;
    }
    // Fields given by their names, as the table names them.
    template <typename Table> static void setFields(pxRecord &row, const Fields &fields) {
        for (const auto &[field, value] : fields) {
            const int at = fieldIndex<Table>(field);
            ASSERT_LT(at, Table().FieldCount) << field;
            pxSetText(row, at, value);
        }
    }
    template <typename Table, typename Row> static void addRow(const std::string &name, const Fields &fields) {
        Row row;
        pxSetText(row, 0, name);
        setFields<Table>(row, fields);
        ASSERT_TRUE(Table().Insert(row)) << name;
    }
    // Rows that name catalog entries, on the network "Net1" and the APM "A1".
    static void addDoor(const std::string &name, const Fields &fields) {
        Fields all{{"Network", "Net1"}, {"APM", "A1"}};
        all.insert(fields.begin(), fields.end());
        addRow<pxAccessPoint, pxAccessPointRecord>(name, all);
    }
    static void addInput(const std::string &name, const Fields &fields) {
        Fields all{{"Network", "Net1"}, {"APM", "A1"}};
        all.insert(fields.begin(), fields.end());
        addRow<pxInputPoint, pxInputPointRecord>(name, all);
    }
    static void addOutput(const std::string &name, const Fields &fields) {
        Fields all{{"Network", "Net1"}, {"APM", "A1"}};
        all.insert(fields.begin(), fields.end());
        addRow<pxOutputPoint, pxOutputPointRecord>(name, all);
    }
    static void addResponse(const std::string &name, const Fields &fields) {
        addRow<pxException, pxExceptionRecord>(name, fields);
    }
    static void addNetwork(const std::string &name, const std::string &inUse) {
        addRow<pxNetwork, pxNetworkRecord>(name, {{"Type", "Direct"}, {"In Use", inUse}});
    }

    // "name=file" of every row of a catalog table, in key order.
    template <typename Table, typename Row> static std::vector<std::string> catalog(const char *fileField) {
        Table table;
        const int file =
            std::find(table.FieldNames.begin(), table.FieldNames.end(), fileField) - table.FieldNames.begin();
        std::vector<std::string> out;
        Row row;
        for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
            out.push_back(std::string(pxText(row, 0)) + "=" + pxText(row, file));
        table.SelectEnd();
        return out;
    }

    // A list dialog of the program, shown modeless over the main window (the program started
    // with the operator logged on when it is the first); one at a time.
    template <typename Dialog, typename Table> Dialog &openList(Table &table, const std::string &user = "CHANGER") {
        list_.reset();
        if (!started_)
            startLoggedOn(user);
        started_ = true;
        auto *dialog = new Dialog(&window(), table);
        list_.reset(dialog);
        dialog->create();
        QTest::qWait(10);
        return *dialog;
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    QString selectedRow() const {
        const int at = list_->List()->GetSelIndex();
        return at < 0 ? QString() : list_->List()->GetString(at);
    }
    void select(const QString &name) {
        const int at = rows().indexOf(name);
        ASSERT_GE(at, 0) << name.toStdString();
        list_->List()->SetSelIndex(at);
    }
    bool buttonOn(int id) const { return list_->control(id)->isEnabled(); }
    void press(int id) { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }

    // The next editor: checks its kind and mode, then does what the test says (an editor the
    // driver leaves open is cancelled).
    template <typename Editor> static void nextEditor(int mode, std::function<void(Editor &)> act) {
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<Editor *>(&d);
            ASSERT_NE(editor, nullptr) << "the editor opened";
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    static void setText(ui::Dialog &d, int id, const std::string &text) {
        d.control<QLineEdit>(id)->setText(QString::fromStdString(text));
    }
    static std::string text(ui::Dialog &d, int id) { return d.control<QLineEdit>(id)->text().toStdString(); }
    // OK pressed: true when the editor closed.
    static bool pressOk(ui::Dialog &d) {
        d.closeWindow(ui::IdOk);
        return !d.isVisible();
    }
    static void click(ui::Dialog &d, int id) { QTest::mouseClick(d.control<QAbstractButton>(id), Qt::LeftButton); }

    // The next Open dialog's answer: a path, or nullopt for Cancel.
    static void nextOpenFile(const std::optional<std::string> &path) {
        ui::queueCommonDialogAnswer({ui::CommonDialog::OpenFile, path, std::nullopt});
    }

    // "caption: text" of every box seen.
    static std::vector<std::string> seen(const ui::BoxRecorder &boxes) {
        std::vector<std::string> out;
        for (const auto &box : boxes.boxes)
            out.push_back(box.caption + ": " + box.text);
        return out;
    }

    // Nothing left for the I/O server: no command in its slot, nothing queued.
    void expectNothingQueued() {
        QTest::qWait(20);
        EXPECT_FALSE(slot_.readMessage().has_value()) << "a command reached the I/O server";
        if (TDispatchQueue *queue = ProgramDispatchQueue()) {
            EXPECT_EQ(queue->PathCount(), 0u);
        }
    }

    std::unique_ptr<ExamDialog> list_;
    bool started_ = false;
    ipc::MailslotReader slot_;
};

} // namespace orvessa::test
