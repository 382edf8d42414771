// What the card program gives the configuration shell.
#include "card/shell/card_menus.h"
#include "card/shell/card_window.h"
#include "common/names.h"
#include "dbshell/shell/shell_program.h"

namespace orvessa {

namespace {

// Handed to the shell as a pointer, so no window exists until the shell calls it; whoever calls it
// receives the new window as a bare pointer.
DataWindow *makeCardWindow() { return new CardDataWindow; }

} // namespace

const ShellProgram &CardProgram() {
    // A local static is built on the first call, and later calls return the same object. The
    // initialisers are positional: they must keep the order of ShellProgram's members.
    static const ShellProgram program{ProgramTable[PT_TitleCard],
                                      ProgramTable[PT_SemCard],
                                      ProgramTable[PT_ClassCard],
                                      "CardHelp",
                                      card::ContentsHelpContext,
                                      card::DatabaseMenu,
                                      card::DatabaseAccelerators,
                                      card::DatabaseToolBar,
                                      card::MenuHelpId,
                                      card::CommandRights,
                                      card::UpdateMenuBar,
                                      makeCardWindow};
    return program;
}

} // namespace orvessa
