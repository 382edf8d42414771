#pragma once
// What every list-like box does with its selection when lines are deleted: the selected line
// deleted leaves no line selected, a line deleted above it moves it up with its line, one
// deleted below leaves it alone. The dialog is never told of another line while it happens.
//
// A box kind is given as: where it goes in a dialog (the resource's control kind), how to make
// it there, and what it shows as its selected line (empty when none).
#include "platform/ui/dialog.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvessa::test {

struct DeleteCase {
    const char *name;
    int select;
    std::vector<int> deletes;
    int selected; // afterwards
    std::string shown;
};

inline const DeleteCase DeleteCases[] = {
    {"select 2, delete 0 then 1", 2, {0, 1}, -1, ""},
    {"select 1, delete 1", 1, {1}, -1, ""},
    {"select 3, delete 0", 3, {0}, 2, "d"},
    {"select 0, delete 3", 0, {3}, 0, "a"},
};

template <typename Make, typename Shown>
void expectDeletesLeaveNoOtherLineSelected(const std::string &kind, ui::ControlKind control, Make make, Shown shown) {
    constexpr int id = 300;
    using Box = std::remove_pointer_t<decltype(make(std::declval<ui::Dialog &>(), id))>;
    const QStringList lines{"a", "b", "c", "d"};
    for (const DeleteCase &k : DeleteCases) {
        ui::Dialog dialog(nullptr, ui::DialogResource{7900, "Boxes", {{id, control, "", 0, 0, 300, 120}}});
        auto *box = make(dialog, id);
        QAbstractItemModelTester tester(box->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        for (const QString &line : lines)
            box->InsertString(line, box->GetCount());
        box->SetSelIndex(k.select);
        // Whatever the dialog hears while lines go, it must not read another line as selected.
        QStringList heard;
        dialog.respond(id, ui::Notify::SelectionChanged, [&] { heard << shown(*box); });
        for (int row : k.deletes)
            box->DeleteString(row);
        const std::string where = kind + ", " + k.name;
        EXPECT_EQ(box->GetSelIndex(), k.selected) << where;
        EXPECT_EQ(shown(*box).toStdString(), k.shown) << where;
        for (const QString &h : heard)
            EXPECT_TRUE(h.isEmpty() || h == lines[k.select]) << where << ": the dialog was told of " << h.toStdString();
    }
    if constexpr (requires(Box &b) { b.ClearList(); }) {
        ui::Dialog dialog(nullptr, ui::DialogResource{7900, "Boxes", {{id, control, "", 0, 0, 300, 120}}});
        auto *box = make(dialog, id);
        for (const QString &line : lines)
            box->InsertString(line, box->GetCount());
        box->SetSelIndex(1);
        box->ClearList();
        EXPECT_EQ(box->GetSelIndex(), -1) << kind << ", cleared";
        EXPECT_EQ(shown(*box).toStdString(), "") << kind << ", cleared";
    }
}

} // namespace orvessa::test
