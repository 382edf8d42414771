#pragma once
// What the hardware editors read and set through their controls by id: the text of an edit
// (one line or several),
// a list's chosen line or a label, and check boxes. A missing control reads as empty or
// unchecked and is never set. Also the combo boxes they fill.
#include "platform/ui/list_controls.h"
#include "platform/ui/dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <string>

namespace orvessa {

inline std::string ControlText(const ui::Dialog &dialog, int id) {
    QWidget *w = dialog.control(id);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text().toStdString();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        return edit->toPlainText().toStdString();
    if (auto *box = qobject_cast<ui::ComboBox *>(w))
        return box->GetSelString().toStdString();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text().toStdString();
    return {};
}

// The dialog's combo box for the id as its resource made it: a plain one serves as it is, since
// another would only take its place. One is made when the resource has none.
inline ui::ComboBox *ResourceComboBox(ui::Dialog &dialog, int id) {
    if (auto *box = qobject_cast<ui::ComboBox *>(dialog.control(id)))
        return box;
    return new ui::ComboBox(&dialog, id);
}

// The decimal texts from first to last by step: a list's numbers, added to it as one batch.
inline QStringList NumberTexts(int first, int last, int step = 1) {
    QStringList texts;
    for (int n = first; n <= last; n += step)
        texts << QString::number(n);
    return texts;
}

inline bool ControlChecked(const ui::Dialog &dialog, int id) {
    const auto *box = dialog.control<QCheckBox>(id);
    return box && box->isChecked();
}

inline void CheckControl(const ui::Dialog &dialog, int id, bool on) {
    if (auto *box = dialog.control<QCheckBox>(id))
        box->setChecked(on);
}

} // namespace orvessa
