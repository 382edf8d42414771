/*
 * Opens the card-group list over real tables and drives its editor from test code. openGroups logs
 * an operator on, makes the table objects, bundles them and creates the dialog; the helpers that
 * read the list or press its buttons go through dialog_ and so need that call first. Rows are
 * compared by their shown text. An editor session is queued as a driver before its button is
 * pressed.
 */
#pragma once
// The card groups' list as the card program opens it, and the editor driven through it: the
// editor runs when its button is pressed, once its card lists are loaded.
#include "card/cards/card_group_dialog.h"
#include "tests/card/cards/card_group_rows.h"
#include "tests/card/cards/card_list_fixture.h"

#include <QLineEdit>
#include <algorithm>
#include <functional>

namespace orvessa::test {

class CardGroupDialogTest : public CardListTest {
protected:
    void SetUp() override {
        CardListTest::SetUp();
        // A skip in the base SetUp does not end this one, so it is checked before tables are made
        // on a site that may not be set up.
        if (IsSkipped())
            return;
        pxCardGroupName().Create();
        pxCardGroups().Create();
        pxAGCG().Create();
    }
    void TearDown() override {
        // Reverse order of openGroups: the dialog was given the bundle, and the bundle was built
        // from owned_.
        dialog_.reset();
        tables_.reset();
        owned_.reset();
        CardListTest::TearDown();
    }

    CardGroupDialog &openGroups(const std::string &user = "CLERK") {
        startLoggedOn(user);
        owned_ = std::make_unique<Owned>();
        tables_ = std::make_unique<CardGroupTables>(
            CardGroupTables{owned_->cards, owned_->members, owned_->groups, owned_->links});
        dialog_ = std::make_unique<CardGroupDialog>(&window(), *tables_);
        dialog_->create();
        return *dialog_;
    }
    std::vector<std::string> groupRows() const {
        std::vector<std::string> out;
        for (int i = 0; i < dialog_->List()->GetCount(); ++i)
            out.push_back(dialog_->List()->GetString(i).toStdString());
        return out;
    }
    static void addMember(const std::string &group, const std::string &card) {
        pxCardGroupsRecord row;
        row.SetText("Name", group);
        row.SetText("Number", card);
        ASSERT_TRUE(pxCardGroups().Insert(row)) << group << card;
    }
    static void waitLoaded(CardGroupEdit &e) {
        // Both conditions count: a load may be pending, or lists may still be waiting for one. A
        // timeout fails the test but does not stop the driver.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !e.LoadPending() && !e.ListsToLoad(); }, 10000));
    }
    static std::vector<std::string> texts(const TListBoxWind &list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetString(i).toStdString());
        return out;
    }
    static std::string count(CardGroupEdit &e, int id) { return e.control<QLabel>(id)->text().toStdString(); }
    static void setName(CardGroupEdit &e, const std::string &name) {
        e.control<QLineEdit>(CardGroupEdit::NameId)->setText(QString::fromStdString(name));
    }
    // Runs the editor of the selected row (or a new one) with the driver.
    void runEditor(int button, const std::function<void(CardGroupEdit &)> &drive) {
        // The driver keeps its own copy of drive. It waits for the lists first, so drive sees a
        // filled editor.
        ui::queueDialogDriver([drive](ui::Dialog &d) {
            auto &e = static_cast<CardGroupEdit &>(d);
            waitLoaded(e);
            drive(e);
        });
        dialog_->notify(button, ui::Notify::Clicked);
    }
    void select(const std::string &row) {
        const std::vector<std::string> rows = groupRows();
        const auto at = std::find(rows.begin(), rows.end(), row);
        // A missing row leaves this helper only; the caller goes on with the old selection.
        ASSERT_NE(at, rows.end()) << row;
        dialog_->List()->SetSelIndex(static_cast<int>(at - rows.begin()));
    }
    bool listed(const std::string &row) const {
        const std::vector<std::string> rows = groupRows();
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }

    struct Owned {
        pxCard cards;
        pxCardGroups members;
        pxCardGroupName groups;
        pxAGCG links;
    };
    std::unique_ptr<Owned> owned_;
    std::unique_ptr<CardGroupTables> tables_;
    std::unique_ptr<CardGroupDialog> dialog_;
};

} // namespace orvessa::test
