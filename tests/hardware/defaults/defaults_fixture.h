#pragma once
// What the default-settings dialogs' tests share: a dialog run as its menu command runs it,
// driven while it is shown, and a section of the settings file as it stands, key by key in
// the file's order.
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvessa::test {

// "key=value" of every key of the section, in the file's order.
inline std::vector<std::string> iniSection(const std::string &section) {
    ini::IniFile file(ini::mainIniPath());
    std::vector<std::string> out;
    for (const std::string &key : file.keyNames(section))
        out.push_back(key + "=" + file.getString(section, key, ""));
    return out;
}

inline std::vector<std::string> keysOf(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &line : lines)
        out.push_back(line.substr(0, line.find('=')));
    return out;
}

// Runs the command's dialog; act drives it while it is shown (a dialog it leaves open is
// cancelled). False when no default-settings dialog came.
inline bool runDefaults(const std::function<void()> &command, const std::function<void(EditDialog &)> &act) {
    bool came = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto *dialog = dynamic_cast<EditDialog *>(&d);
        if (!dialog || dialog->Mode() != EditDialog::ModeDefaults)
            return;
        came = true;
        act(*dialog);
    });
    command();
    return came;
}

// The form's controls as the installer sees them: an edit's text, a list's chosen line, a label.
inline std::string shownText(const ui::Dialog &d, int id) { return ControlText(d, id); }
inline QStringList entriesOf(const ui::Dialog &d, int id) {
    QStringList out;
    auto *box = d.control<ui::ComboBox>(id);
    for (int i = 0; i < box->GetCount(); ++i)
        out << box->GetString(i);
    return out;
}
inline bool isChecked(const ui::Dialog &d, int id) { return d.control<QCheckBox>(id)->isChecked(); }
inline void setChecked(const ui::Dialog &d, int id, bool on) { d.control<QCheckBox>(id)->setChecked(on); }
inline void typeText(const ui::Dialog &d, int id, const std::string &text) {
    QWidget *w = d.control(id);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        edit->setPlainText(QString::fromStdString(text));
    else
        d.control<QLineEdit>(id)->setText(QString::fromStdString(text));
}
// Chooses a line as the installer does: the selection changes and the dialog hears of it.
inline void chooseLine(ui::Dialog &d, int id, const QString &text) {
    auto *box = d.control<ui::ComboBox>(id);
    const int at = box->FindExactString(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
    d.notify(id, ui::Notify::SelectionChanged);
}
inline bool pressDefaultsOk(ui::Dialog &d) {
    d.closeWindow(ui::IdOk);
    return !d.isVisible();
}

} // namespace orvessa::test
