#pragma once
// The default-settings sections of the INI file, one per kind of object, with the reading
// rules they all share: a key is a field's display name (the table's field-name string); a
// value is read into a 30-byte buffer unless a longer one is asked for; a stored text selects
// the first list entry beginning with it, letter case ignored, and an empty text selects
// nothing; a yes/no value is judged by its first character; a read only ever checks a box.
//
// DefaultsWriter collects a section's keys in order and writes them all on Write; a write the
// file refuses stops there, is named in a message box and logged.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class pxClass;
class QWidget;

namespace orvessa {

namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

// The display name of the table's field; the table object need not be open.
std::string FieldKey(pxClass &table, int field);

class DefaultSettings {
public:
    static constexpr std::size_t ValueSize = 30, LongValueSize = 255;

    explicit DefaultSettings(std::string section) : section_(std::move(section)) {}
    const std::string &Section() const { return section_; }

    std::string Text(const std::string &key, const std::string &def, std::size_t size = ValueSize) const;
    // The first character, any case, is the letter.
    bool FirstIs(const std::string &key, const std::string &def, char letter) const;
    bool Yes(const std::string &key, const std::string &def) const { return FirstIs(key, def, 'Y'); }
    // The stored text selected in the list; false (the selection kept) when it selects nothing.
    bool Select(ui::ComboBox &list, const std::string &key, const std::string &def) const;
    // A script list: the stored module, else "<none>".
    void SelectScript(ui::ComboBox &list, const std::string &key, const std::string &def) const;

private:
    std::string section_;
};

// Checks the box when on is true; a read never clears one.
void CheckWhen(ui::Dialog &dialog, int id, bool on);

class DefaultsWriter {
public:
    explicit DefaultsWriter(std::string section) : section_(std::move(section)) {}

    void Put(const std::string &key, const std::string &value) { values_.emplace_back(key, value); }
    void PutYesNo(const std::string &key, bool yes) { Put(key, yes ? "Y" : "N"); }
    // A script list's text: "<none>" is kept as an empty value.
    void PutScript(const std::string &key, const std::string &listText);
    const std::vector<std::pair<std::string, std::string>> &Values() const { return values_; }

    // Writes every key in order. False after the first write the file refused: the message,
    // which names the file, is shown over parent with the caption.
    bool Write(QWidget *parent, const std::string &caption) const;

private:
    std::string section_;
    std::vector<std::pair<std::string, std::string>> values_;
};

} // namespace orvessa
