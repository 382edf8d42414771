#pragma once
// The card program's windows with an operator logged on and the Operators list open over its own
// table object, as command 104 opens it; the editors it opens are run by drivers the test queues.
#include "card/shell/oper_dialog.h"
#include "card/shell/oper_edit.h"
#include "platform/ui/test_hooks.h"
#include "tests/card/shell/card_window_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <optional>

namespace orvessa::test {

class OperatorsTest : public CardWindowTest {
protected:
    // Operators: bit 2 only through Master's box (CLERK), and the limited hand-made row.
    static constexpr std::uint32_t kMaster = 0x1FFFF, kClerk = 0x10000, kLimited = 2 | 16 | 32 | 65536;

    void SetUp() override {
        CardWindowTest::SetUp();
        addOperators({{"CLERK", kClerk}, {"LIMITED", kLimited}});
    }
    void TearDown() override {
        list_.reset();
        table_.reset();
        CardWindowTest::TearDown();
    }

    OperDialog &openList(const std::string &user = "ADMIN") {
        startLoggedOn(user);
        table_ = std::make_unique<pxOperator>();
        list_ = std::make_unique<OperDialog>(&window(), *table_);
        list_->create();
        QTest::qWait(10);
        return *list_;
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    QString selectedRow() const { return list_->List()->GetString(list_->List()->GetSelIndex()); }
    void select(const char *userId) const { list_->List()->SetSelIndex(list_->List()->FindString(userId, -1)); }
    bool buttonOn(int id) const { return list_->control(id)->isEnabled(); }
    void press(int id) const { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }

    // The next editor the list opens: checks its mode, then does what the test says.
    static void nextEditor(int mode, std::function<void(OperEdit &)> act) {
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<OperEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the editor opened";
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    // Opens the editor on the account (mode 2), or a new one (mode 1), and runs act in it.
    void runEditor(int mode, const char *userId, std::function<void(OperEdit &)> act) {
        nextEditor(mode, std::move(act));
        if (mode == EditDialog::ModeNew) {
            press(ExamDialog::NewId);
        } else {
            select(userId);
            press(ExamDialog::EditId);
        }
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }

    // On the editor's controls, as the operator does it.
    static void type(OperEdit &e, int id, const std::string &text) {
        auto *edit = e.control<QLineEdit>(id);
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static void fill(OperEdit &e, const std::string &userId, const std::string &password,
                     const std::string &confirmation, const std::string &name = "") {
        type(e, OperEdit::UserIdEdit, userId);
        type(e, OperEdit::PasswordEdit, password);
        type(e, OperEdit::ConfirmEdit, confirmation);
        type(e, OperEdit::NameEdit, name);
    }
    // On the box itself: a check box takes clicks on its box.
    static void click(OperEdit &e, int box) {
        auto *b = e.control<QCheckBox>(box);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    static std::string text(OperEdit &e, int id) { return e.control<QLineEdit>(id)->text().toStdString(); }
    // OK pressed: true when the editor closed.
    static bool pressOk(OperEdit &e) {
        QTest::mouseClick(e.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
        return !e.isRunning();
    }

    // Before the program starts, as another program would.
    static void removeAccounts(const std::vector<std::string> &userIds) {
        pxManager manager("Access Control");
        for (const std::string &userId : userIds) {
            pxOperatorRecord row;
            row.SetText("UserId", userId);
            ASSERT_TRUE(pxOperator().Delete(row)) << userId;
        }
    }
    // While the program runs, through its database.
    static std::optional<pxOperatorRecord> account(const std::string &userId) {
        pxOperatorRecord row;
        row.SetText("UserId", userId);
        return pxOperator().Find(row) ? std::optional(row) : std::nullopt;
    }
    static std::string boxText(const ui::BoxRequest &box) { return box.caption + ": " + box.text; }

    std::unique_ptr<pxOperator> table_;
    std::unique_ptr<OperDialog> list_;
};

} // namespace orvessa::test
