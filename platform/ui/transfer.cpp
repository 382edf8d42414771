/*
 * Copies values between a dialog's controls and the variables bound to them, in either direction.
 * TransferBuffer::transfer calls transferOne for each binding, which picks a move function by the
 * type of the bound pointer. That function checks by cast that the control is of a fitting kind
 * and answers false, with nothing changed, when it is not.
 */
#include "platform/ui/transfer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <cstdio>

namespace orvessa::ui {

namespace {

bool moveText(QWidget *w, std::string &text, TransferDirection dir) {
    const bool in = dir == TransferDirection::IntoControls;
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (in)
            e->setText(QString::fromStdString(text)); // QLineEdit cuts to its max length
        else
            text = e->text().toStdString();
        return true;
    }
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        if (in)
            p->setPlainText(QString::fromStdString(text));
        else
            text = p->toPlainText().toStdString();
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (in)
            l->setText(QString::fromStdString(text));
        else
            text = l->text().toStdString();
        return true;
    }
    // On a combo that is not editable, setCurrentText only selects an item with that text; without
    // a match the selection stays as it was.
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (in)
            c->setCurrentText(QString::fromStdString(text));
        else
            text = c->currentText().toStdString();
        return true;
    }
    return false;
}

bool moveCheck(QWidget *w, bool &checked, TransferDirection dir) {
    auto *b = qobject_cast<QAbstractButton *>(w);
    // A plain push button is a QAbstractButton too, but has no checked state to carry, so it
    // counts as a misfit.
    if (!b || !b->isCheckable())
        return false;
    if (dir == TransferDirection::IntoControls)
        b->setChecked(checked);
    else
        checked = b->isChecked();
    return true;
}

bool moveList(QWidget *w, ListData &list, TransferDirection dir) {
    auto *l = qobject_cast<QListWidget *>(w);
    if (!l)
        return false;
    if (dir == TransferDirection::IntoControls) {
        l->clear();
        for (const auto &item : list.items)
            l->addItem(QString::fromStdString(item));
        // Single selection goes by list.selected, where -1 leaves no row current; the other modes
        // go by list.selection.
        if (l->selectionMode() == QAbstractItemView::SingleSelection) {
            l->setCurrentRow(list.selected);
        } else {
            // clear() left nothing selected, so rows are only added. item() gives null for a row
            // outside the list: with 3 items and selection {1, 5}, row 1 is selected and 5 is
            // skipped.
            for (int row : list.selection)
                if (auto *item = l->item(row))
                    item->setSelected(true);
        }
        return true;
    }
    // Reading back replaces the old contents and fills both selected and selection, whatever the
    // list's mode.
    list.items.clear();
    list.selection.clear();
    for (int row = 0; row < l->count(); ++row) {
        list.items.push_back(l->item(row)->text().toStdString());
        if (l->item(row)->isSelected())
            list.selection.push_back(row);
    }
    list.selected = l->currentRow();
    return true;
}

bool moveCombo(QWidget *w, ComboData &combo, TransferDirection dir) {
    auto *c = qobject_cast<QComboBox *>(w);
    if (!c)
        return false;
    if (dir == TransferDirection::IntoControls) {
        c->clear();
        for (const auto &item : combo.items)
            c->addItem(QString::fromStdString(item));
        // An index takes precedence over the text. With selected -1, an editable combo shows the
        // text as typed, while a fixed one looks it up: items A and B with text "B" give index 1,
        // and text "C" gives -1, no choice. The explicit index matters because Qt may make the
        // first item added current by itself.
        if (combo.selected >= 0)
            c->setCurrentIndex(combo.selected);
        else if (c->isEditable())
            c->setEditText(QString::fromStdString(combo.text));
        else
            c->setCurrentIndex(c->findText(QString::fromStdString(combo.text)));
        return true;
    }
    combo.items.clear();
    for (int i = 0; i < c->count(); ++i)
        combo.items.push_back(c->itemText(i).toStdString());
    combo.selected = c->currentIndex();
    combo.text = c->currentText().toStdString();
    return true;
}

} // namespace

// Failures are logged and answered with false rather than stopping the run, so the remaining
// bindings are still moved.
bool TransferBuffer::transferOne(QWidget *control, int id, const Binding &binding, TransferDirection direction) {
    if (!control) {
        std::fprintf(stderr, "orvessa: transfer to control %d, which the dialog does not have\n", id);
        return false;
    }
    // The variant's alternative fixes T at compile time; the final else can only be ComboData, so
    // a new alternative in Binding needs its own branch here.
    const bool moved = std::visit(
        [&](auto *value) {
            using T = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>)
                return moveText(control, *value, direction);
            else if constexpr (std::is_same_v<T, bool>)
                return moveCheck(control, *value, direction);
            else if constexpr (std::is_same_v<T, ListData>)
                return moveList(control, *value, direction);
            else
                return moveCombo(control, *value, direction);
        },
        binding);
    if (!moved)
        std::fprintf(stderr, "orvessa: transfer binding of control %d does not fit its kind\n", id);
    return moved;
}

} // namespace orvessa::ui
