/*
 * Gives the dialog tests their open, edit, press and read-back steps, addressed by control id. The
 * INI text must be in place before the dialog is built, which open() sees to, and a test that
 * depends on the date calls fixClock() before that. TearDown undoes the clock and the time zone,
 * which are shared by the whole process.
 */
#pragma once
// The preferences dialog on a private site: opened over an INI text, driven through its
// real controls, and the INI file read back after OK.
#include "common/timedate.h"
#include "custlib/prefs/common_prefs_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "tests/custlib/kit_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace orvessa::test {

class PrefsDialogTest : public KitTest {
protected:
    void TearDown() override {
        // The dialog goes first, while the clock and the site it was built on are still in place.
        dialog.reset();
        timedate::SetClock({});
        unsetenv("TZ");
        tzset();
        KitTest::TearDown();
    }

    // "Now" is Wednesday, 11 March 2026, 10:30 UTC.
    void fixClock() {
        setenv("TZ", "UTC", 1);
        tzset();
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026; timegm reads
        // the fields as UTC.
        t.tm_year = 126;
        t.tm_mon = 2;
        t.tm_mday = 11;
        t.tm_hour = 10;
        t.tm_min = 30;
        const std::time_t now = timegm(&t);
        timedate::SetClock([now] { return now; });
    }

    // May be called again within a test: the new dialog is built over the new text, then the old
    // one is destroyed.
    void open(const std::string &iniText) {
        site.writeIni(iniText);
        dialog = std::make_unique<CommonPrefsDialog>(nullptr);
        dialog->create();
    }

    template <typename W = QWidget> W *c(int id) const {
        W *w = dialog->control<W>(id);
        // A googletest ASSERT cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    bool checked(int id) const { return c<QAbstractButton>(id)->isChecked(); }
    bool enabled(int id) const { return c(id)->isEnabled(); }
    bool shown(int id) const { return c(id)->isVisible(); }
    void click(int id) { c<QAbstractButton>(id)->click(); }
    // The edit is looked up directly, not through c(), because its absence is no failure: the id
    // may belong to a label.
    QString text(int id) const {
        if (auto *e = dialog->control<QLineEdit>(id))
            return e->text();
        return c<QLabel>(id)->text();
    }
    void type(int id, const QString &value) { c<QLineEdit>(id)->setText(value); }
    void selectTab(int index) { dialog->TabSheet().setCurrentIndex(index); }
    // As the user picks: the box notifies.
    void choose(int comboId, int index) { c<QComboBox>(comboId)->setCurrentIndex(index); }
    void selectLine(int listId, int row) {
        auto *list = c<ui::ListBox>(listId);
        // A negative row means no selection.
        if (row < 0)
            list->selectionModel()->clear();
        else
            list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    // Adds the line to the selection and keeps the others, where selectLine replaces them.
    void tickLine(int listId, int row) {
        auto *list = c<ui::ListBox>(listId);
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }
    void pressOk() { click(ui::IdOk); }
    void pressCancel() { click(ui::IdCancel); }

    static std::string key(const char *section, const char *name) {
        // The fallback text tells a key that is absent from one that is stored empty.
        return ini::profileString(section, name, "<missing>");
    }

    std::unique_ptr<CommonPrefsDialog> dialog;
};

} // namespace orvessa::test
