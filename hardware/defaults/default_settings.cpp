/*
 * Reads default values from one INI section into dialog controls and writes collected values back.
 * Reads go through Text, so the selecting and yes/no tests share one value rule and one fallback.
 * On the writing side nothing reaches the file until Write is called on the gathered pairs.
 */
#include "hardware/defaults/default_settings.h"

#include "common/pxclass.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <cctype>
#include <cstdio>

namespace orvessa {

namespace {

// Must equal the entry's text in the script lists, since it is both selected and compared.
constexpr const char *NoScript = "<none>";

} // namespace

std::string FieldKey(pxClass &table, int field) {
    char name[32] = {};
    table.GetFieldName(field, name);
    return name;
}

std::string DefaultSettings::Text(const std::string &key, const std::string &def, std::size_t size) const {
    return ini::profileString(section_, key, def, size);
}

bool DefaultSettings::FirstIs(const std::string &key, const std::string &def, char letter) const {
    const std::string value = Text(key, def);
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == letter;
}

// An absent key selects by the fallback text instead.
bool DefaultSettings::Select(ui::ComboBox &list, const std::string &key, const std::string &def) const {
    return SelectStoredText(list, Text(key, def));
}

void DefaultSettings::SelectScript(ui::ComboBox &list, const std::string &key, const std::string &def) const {
    if (!Select(list, key, def))
        SelectStoredText(list, NoScript);
}

void CheckWhen(ui::Dialog &dialog, int id, bool on) {
    if (on)
        CheckControl(dialog, id, true);
}

// SelectScript brings an empty value back to this entry when it selects nothing.
void DefaultsWriter::PutScript(const std::string &key, const std::string &listText) {
    Put(key, listText == NoScript ? std::string() : listText);
}

bool DefaultsWriter::Write(QWidget *parent, const std::string &caption) const {
    // Pairs written before a refusal are not undone.
    for (const auto &[key, value] : values_)
        if (!ini::writeProfileString(section_, key, value)) {
            const std::string text =
                "The default settings could not be written to " + ini::mainIniPath().string() + ".";
            std::fprintf(stderr, "orvessa: %s: [%s] %s: %s\n", caption.c_str(), section_.c_str(), key.c_str(),
                         text.c_str());
            ui::messageBox(parent, text, caption, ui::BoxOk | ui::BoxIconStop);
            return false;
        }
    return true;
}

} // namespace orvessa
