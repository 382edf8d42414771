#pragma once
// The event responses as the hardware-setup program runs them (see catalog_fixture.h), on table
// files or on the SQL server: the Responses list over the command's tables, its editor driven
// row by row, and the rows read back.
#include "hardware/responses/response_dialog.h"
#include "platform/ui/list_controls.h"
#include "tests/hardware/catalogs/catalog_fixture.h"
#include "tests/support/pg_shared.h"

#include <QCheckBox>

namespace orvessa::test {

enum class Engine { tables, sql };

class ResponseTest : public CatalogTest, public ::testing::WithParamInterface<Engine> {
protected:
    using F = ResponseForm;

    void SetUp() override {
        CatalogTest::SetUp();
        if (GetParam() == Engine::sql)
            useSqlServer();
        if (IsSkipped())
            return;
        tables_ = std::make_unique<ResponseTables>();
    }
    void TearDown() override {
        CatalogTest::TearDown();
        tables_.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }
    // The same site with its tables and operators on the SQL server.
    void useSqlServer() {
        if (!sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        emptySqlDatabase();
        writeIni(sqlIniSection() + "UsingSql=1\n");
        UsingSql = true;
        {
            pxManager manager("Hardware Setup");
            ConstructGlobalTables();
            InitializeDatabase();
            DestroyGlobalTables();
        }
        addOperators({{"ADMIN", 0x1FFFF}, {"CHANGER", kChanger}, {"VIEWER", kViewer}});
    }

    ExceptionsDialog &openResponses(const std::string &user = "CHANGER") {
        return openList<ExceptionsDialog>(*tables_, user);
    }
    // Only the test's own responses, not the built-in ones.
    static void dropResponses() {
        pxException table;
        pxExceptionRecord row;
        while (table.SelectWhere(row)) {
            table.SelectEnd();
            ASSERT_TRUE(table.Delete(row)) << row.Text("Name");
        }
    }
    static std::optional<pxExceptionRecord> response(const std::string &name) {
        pxExceptionRecord row;
        row.SetText("Name", name);
        if (!pxException().Find(row))
            return std::nullopt;
        return row;
    }
    // A field of the stored response, "<no row>" when there is none.
    static std::string stored(const std::string &name, const std::string &field) {
        const auto row = response(name);
        if (!row)
            return "<no row>";
        const int at = fieldIndex<pxException>(field);
        EXPECT_LT(at, pxException().FieldCount) << field;
        return pxText(*row, at);
    }

    void edit(const QString &name, std::function<void(ExceptionEdit &)> act, int mode = EditDialog::ModeEdit) {
        select(name);
        nextEditor<ExceptionEdit>(mode, act);
        press(ExamDialog::EditId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }
    void addNew(std::function<void(ExceptionEdit &)> act) {
        nextEditor<ExceptionEdit>(EditDialog::ModeNew, act);
        press(ExamDialog::NewId);
        EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    }

    static ui::ComboBox &box(ui::Dialog &d, int id) { return *d.control<ui::ComboBox>(id); }
    static std::string shown(ui::Dialog &d, int id) { return box(d, id).GetSelString().toStdString(); }
    static void choose(ui::Dialog &d, int id, const QString &text) {
        const int at = box(d, id).FindExactString(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box(d, id).setCurrentIndex(at); // as the operator chooses: the dialog hears of it
    }
    static bool checked(ui::Dialog &d, int id) { return d.control<QCheckBox>(id)->isChecked(); }
    static void check(ui::Dialog &d, int id, bool on) {
        if (checked(d, id) != on)
            click(d, id);
    }

    std::unique_ptr<ResponseTables> tables_;
};

inline std::string engineName(const ::testing::TestParamInfo<Engine> &info) {
    return info.param == Engine::tables ? "TableFiles" : "SqlServer";
}

} // namespace orvessa::test
