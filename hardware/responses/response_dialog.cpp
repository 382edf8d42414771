/*
 * Runs the list of event responses and prepares each one for its editor. PrepareEdit loads the row
 * and copies the name and the yes/no fields into a buffer, CreateEditor hands both to the editor,
 * and GetListTexts compares the two to tell the list which entry changed. Row and buffer are
 * members because they must live as long as the editor that works on them.
 */
#include "hardware/responses/response_dialog.h"

#include "dbshell/dialogs/error_dialog.h"
#include "hardware/responses/response_resources.h"
#include "hardware/responses/response_uses.h"

#include <cstring>

namespace orvessa {

namespace {

constexpr int TitleResponses = 122, BitmapResponses = 1881;
constexpr unsigned HelpResponses = 1096;
constexpr int MessageInUse = 865, MessageBuiltIn = 866;

// Built on the first call and kept for the rest of the program, so the reference handed out stays
// valid.
const CatalogLook &responseLook() {
    static const CatalogLook look{TitleResponses, BitmapResponses, HelpResponses, MessageInUse, ResponseUsers()};
    return look;
}

// The length test comes first because front and back may not be called on an empty string; it also
// keeps a lone "<" from counting.
bool inAngleBrackets(const std::string &name) { return name.size() >= 2 && name.front() == '<' && name.back() == '>'; }

bool yes(const char *value) { return std::strcmp(value, "Y") == 0; }

} // namespace

// The comma expression registers the resources before the base class is constructed.
ExceptionsDialog::ExceptionsDialog(QWidget *parent, ResponseTables &tables)
    : CatalogDialog(parent, (RegisterResponseResources(), tables.responses), responseLook()), tables_(tables) {}

bool ExceptionsDialog::PrepareEdit(const char *key, int mode) {
    row_ = pxExceptionRecord();
    buffer_ = ResponseEditBuffer();
    if (mode == EditDialog::ModeNew)
        return true;
    row_.SetText("Name", key);
    if (!tables_.responses.Find(row_)) {
        ShowMissingRecord(tables_.responses.FullPath());
        return false;
    }
    buffer_.name = row_.Text("Name");
    buffer_.log = yes(row_.Text("Log"));
    buffer_.history = yes(row_.Text("History"));
    buffer_.alert = yes(row_.Text("Alert"));
    buffer_.autoDisplay = yes(row_.Text("Auto Display"));
    return true;
}

void ExceptionsDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<ExceptionEdit>(this, mode, tables_, row_, buffer_);
}

// The old text comes from the row as loaded, the new one from the buffer bound to the editor's
// name field.
void ExceptionsDialog::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, row_.Text("Name"));
    CopyText(newText, ListTextSize, buffer_.name.c_str());
}

int ExceptionsDialog::DeleteRefusal(const std::string &name) {
    return inAngleBrackets(name) ? MessageBuiltIn : CatalogDialog::DeleteRefusal(name);
}

bool ExceptionsDialog::DeleteNamed(const std::string &name) {
    pxExceptionRecord row;
    row.SetText("Name", name);
    return tables_.responses.Delete(row);
}

void RunResponseSetup(QWidget *parent) {
    // Declared before the dialog, so the tables are destroyed after it; the dialog holds
    // references to them.
    ResponseTables tables;
    ExceptionsDialog dialog(parent, tables);
    dialog.execute();
}

} // namespace orvessa
