#pragma once
// What the hardware editors read and set through their controls by id: the text of an edit
// (one line or several),
// a list's chosen line or a label, and check boxes. A missing control reads as empty or
// unchecked and is never set.
#include "platform/ui/list_controls.h"
#include "platform/ui/dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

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

inline bool ControlChecked(const ui::Dialog &dialog, int id) {
    const auto *box = dialog.control<QCheckBox>(id);
    return box && box->isChecked();
}

inline void CheckControl(const ui::Dialog &dialog, int id, bool on) {
    if (auto *box = dialog.control<QCheckBox>(id))
        box->setChecked(on);
}

} // namespace orvessa
