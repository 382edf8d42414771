#pragma once
// ErrorDialog: the configuration program's message object. It shows a message of the string
// table with the caption of its group (the group's first string: message N has caption
// N - N mod M, M = 5 for the questions 400-419 and 20 for the object messages 500-999), and
// loads titles (string id + 1000) and other strings. Its buffer holds the caption of the last
// box or the last string loaded, at most 255 characters.
#include <QString>

class nstring;
class QWidget;

namespace orvessa {

class ErrorDialog {
public:
    static constexpr int kBufferSize = 256;
    static constexpr int kTitleOffset = 1000;
    static constexpr int kQuestionGroup = 5;
    static constexpr int kObjectGroup = 20;

    ErrorDialog();

    // Answers the button pressed.
    int MessageBoxFromResource(QWidget *owner, int messageId, unsigned style, int groupSize);
    // Copies string titleId + 1000 into out (size bytes with the terminator); answers out.
    char *GetTitleResString(char *out, int size, int titleId);
    void AssignTitleResString(nstring &out, int titleId);
    char *GetResString(char *out, int size, int stringId);

    const char *Text() const { return buffer_; }

private:
    // Loads the string into the buffer.
    const char *Load(int stringId);

    char buffer_[kBufferSize];
};

// The program's message object, made by the main window when it is set up (null before and
// after).
ErrorDialog *ProgramErrorDialog();
void SetProgramErrorDialog(ErrorDialog *messages);
// The program's, or one of this module's own when the dialog runs without the shell.
ErrorDialog &ProgramMessages();

// Copies text into a buffer of size bytes, cut to fit, always terminated.
void CopyText(char *out, int size, const char *text);

} // namespace orvessa
