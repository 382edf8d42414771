#pragma once
// The context help of the configuration programs' dialogs: each dialog carries its help
// context in the main frame's help property ("TarvikHelp" in the hardware-setup program,
// "CardHelp" in the card program) while it is open; F1 and the Help buttons open that topic.
class QWidget;

namespace orvessa {

// The name of the property: the main frame's, the running program's without one.
const char *ProgramHelpProperty();
// 0 removes it.
void SetHelpContext(QWidget *dialog, unsigned context);

} // namespace orvessa
