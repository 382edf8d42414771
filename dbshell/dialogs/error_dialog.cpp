/*
 * Loads texts of the string table and shows them in message boxes. Loading goes through one shared
 * buffer, so a pointer from Load or Text shows the new text after the next load.
 */
#include "dbshell/dialogs/error_dialog.h"

#include "common/nstring.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <cstring>

namespace orvessa {

namespace {

ErrorDialog *programMessages = nullptr;

} // namespace

void CopyText(char *out, int size, const char *text) {
    if (!out || size <= 0)
        return;
    const std::size_t length = text ? std::strlen(text) : 0;
    // One byte is kept for the terminator: size 5 takes "abcd" from "abcdefg". A null text gives
    // an empty string.
    const std::size_t kept = std::min(length, static_cast<std::size_t>(size - 1));
    if (kept > 0)
        std::memcpy(out, text, kept);
    out[kept] = '\0';
}

ErrorDialog *ProgramErrorDialog() { return programMessages; }
void SetProgramErrorDialog(ErrorDialog *messages) { programMessages = messages; }

ErrorDialog &ProgramMessages() {
    static ErrorDialog own;
    return programMessages ? *programMessages : own;
}

ErrorDialog::ErrorDialog() { buffer_[0] = '\0'; }

const char *ErrorDialog::Load(int stringId) {
    CopyText(buffer_, kBufferSize, res::loadString(stringId).c_str());
    return buffer_;
}

int ErrorDialog::MessageBoxFromResource(QWidget *owner, int messageId, unsigned style, int groupSize) {
    // Copied out of the buffer, because loading the caption overwrites it.
    const std::string text = Load(messageId);
    // Message 407 in groups of 5 takes caption 405; a group size of 0 or less makes the message
    // its own caption.
    const int captionId = groupSize > 0 ? messageId - messageId % groupSize : messageId;
    const std::string caption = Load(captionId);
    return ui::messageBox(owner, text, caption, style);
}

char *ErrorDialog::GetTitleResString(char *out, int size, int titleId) {
    CopyText(out, size, Load(titleId + kTitleOffset));
    return out;
}

void ErrorDialog::AssignTitleResString(nstring &out, int titleId) { out = Load(titleId + kTitleOffset); }

char *ErrorDialog::GetResString(char *out, int size, int stringId) {
    CopyText(out, size, Load(stringId));
    return out;
}

} // namespace orvessa
