/*
 * Prepares operators with view and edit rights, then lets tests drive the dialogs through their
 * control ids and check the stored rows directly through the misc table. Field numbers start at 1
 * throughout the helpers. A scoped guard can make inserts fail on either kind of storage, so a
 * test can see what happens when a save is refused halfway.
 */
#pragma once
// The misc-field and card-defaults dialogs over the card program's site (table files or the SQL
// server), with operators of the rights those dialogs look at.
#include "card/cards/misc_fields.h"
#include "platform/paths/paths.h"
#include "platform/sqlclient/sqlclient.h"
#include "tests/card/cards/card_list_fixture.h"
#include "tests/support/pg_shared.h"

#include <QLineEdit>
#include <cstdlib>

namespace orvessa::test {

class MiscFieldsTest : public CardListTest {
protected:
    // 0x40 views the misc fields, 0x80 edits them.
    static constexpr std::uint32_t kFieldViewer = 0x61, kFieldEditor = 0xE1;

    // The base set-up must run first. A skip there only leaves that function, so it is checked
    // again here before operators are added. Both rights hold 0x40, and the editor's adds 0x80:
    // 0x61 + 0x80 = 0xE1.
    void SetUp() override {
        CardListTest::SetUp();
        if (IsSkipped())
            return;
        addOperators({{"VIEWFIELDS", kFieldViewer}, {"FIELDS", kFieldEditor}});
    }

    static QLineEdit *edit(ui::Dialog &d, int field) {
        return d.control<QLineEdit>(MiscFieldDialog::FirstEditId + field - 1);
    }
    static std::string label(ui::Dialog &d, int field) {
        return d.control<QLabel>(MiscFieldDialog::FirstLabelId + field - 1)->text().toStdString();
    }
    // True means the click closed the dialog; a dialog that stays open gives false.
    static bool ok(ui::Dialog &d) {
        d.notify(ui::IdOk, ui::Notify::Clicked);
        return !d.isVisible();
    }
    static std::string fieldKey(int i) { return "Field_" + std::to_string(i); }
    // The card's misc row, or nothing when it has none.
    static std::optional<pxMiscRecord> miscRow(const std::string &number) {
        pxMiscRecord row;
        row.SetText("Number", number);
        if (!pxMisc().Find(row))
            return std::nullopt;
        return row;
    }
    // The value at index 0 goes to field 1. A failed assertion only leaves this helper, not the
    // calling test.
    static void addMiscRow(const std::string &number, const std::vector<std::string> &values) {
        pxMiscRecord row;
        row.SetText("Number", number);
        for (std::size_t i = 0; i < values.size(); ++i)
            pxSetText(row, static_cast<int>(i) + 1, values[i]);
        ASSERT_TRUE(pxMisc().Insert(row)) << number;
    }

    // Makes the misc table refuse every insert (a deletion still passes), until it goes.
    class RefusedInserts {
    public:
        // Set-up can fail without an exception, so a test should check refuses() before relying on
        // the block.
        explicit RefusedInserts(bool onSql) {
            if (!onSql) {
                pxMisc misc;
                file_ = paths::hostPath(misc.FullPath());
                const std::string line = "sqlite3 '" + file_ +
                                         "' \"CREATE TRIGGER refuse BEFORE INSERT ON rows BEGIN SELECT RAISE(ABORT, "
                                         "'refused'); END;\"";
                refuses_ = std::system(line.c_str()) == 0;
                return;
            }
            auto &pg = sharedCluster();
            admin_ = sql::Connection::open({pg.socketDir(), pg.port(), "Access", pg.user(), std::nullopt, "test"});
            // The chain stops at the first failure, and the function must exist before the trigger
            // that names it. The function outlives the guard, hence OR REPLACE.
            refuses_ = admin_ &&
                       admin_->execute("CREATE OR REPLACE FUNCTION refuse_insert() RETURNS trigger LANGUAGE plpgsql "
                                       "AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$") >= 0 &&
                       admin_->execute("CREATE TRIGGER refuse BEFORE INSERT ON miscfld FOR EACH ROW EXECUTE "
                                       "FUNCTION refuse_insert()") >= 0;
        }
        // Uses whichever storage the constructor reached; IF EXISTS covers a trigger that was
        // never created.
        ~RefusedInserts() {
            if (admin_)
                admin_->execute("DROP TRIGGER IF EXISTS refuse ON miscfld");
            else if (!file_.empty())
                std::system(("sqlite3 '" + file_ + "' 'DROP TRIGGER IF EXISTS refuse'").c_str());
        }
        bool refuses() const { return refuses_; }

    private:
        std::string file_;
        std::unique_ptr<sql::Connection> admin_;
        bool refuses_ = false;
    };
};

} // namespace orvessa::test
