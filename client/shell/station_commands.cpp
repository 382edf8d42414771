// ZandrelWindow: its response tables, the command enablers and the menus of the operator.
#include "client/shell/zandrel_window.h"

#include "client/archive/archive_dialog.h"
#include "client/shell/client_ids.h"
#include "client/shell/client_menus.h"
#include "client/commands/command_door_dialog.h"
#include "client/commands/command_group_dialogs.h"
#include "client/commands/command_point_dialogs.h"
#include "client/commands/connect_network_dialog.h"
#include "client/commands/event_control_dialog.h"
#include "client/commands/preview_dialog.h"
#include "client/link/report_link.h"
#include "client/shell/zandrel_frame.h"
#include "common/names.h"
#include "common/pxtables/global_tables.h"
#include "custlib/command_guard.h"
#include "custlib/program_window.h"
#include "platform/autologoff/autologoff.h"
#include "platform/ini/ini.h"

#include <QAction>
#include <QToolBar>

namespace orvessa {

using namespace client;

namespace {

// Every command of the menus and tool bars, for greying.
constexpr int StationCommands[] = {
    CmAcknowledgeId,  CmFindNewId,     CmCommentId,      CmInstructionsId, CmEventGraphicId,    CmCardGraphicId,
    CmLogonId,        CmLogoffId,      CmChangeOperatorId, CmStationExitId, CmStationAboutId,   CmDoorId,
    CmInputPointsId,  CmOutputPointsId, CmDoorGroupsId,  CmInputGroupsId,  CmOutputGroupsId,    CmPreviewId,
    CmEventControlId, CmConnectionsId, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149,
    CmPreferencesId,  CmArchiveId, CmToAccessControlId, CmToHardwareSetupId, CmHelpContentsId, CmHelpSearchId, CmHelpUsingId};

// [Commander] "Debug" counts as off when it starts with "N", "n" or "0" (or is missing).
bool DebugMenus() {
    const std::string debug = ini::profileString(ProgramTable[PT_TitleClient], "Debug", "N");
    return debug.empty() || (debug[0] != 'N' && debug[0] != 'n' && debug[0] != '0');
}

} // namespace

// The handlers do not test privileges themselves; command() does that before any of them runs. The
// loops capture the id by value because the loop variable is gone by the time a handler is called.
void ZandrelWindow::RespondToCommands() {
    respondCommand(CmAcknowledgeId, [this] { CmAcknowledge(); });
    respondCommand(CmFindNewId, [this] { CmFindNew(); });
    for (int id : {CmCommentId, CmInstructionsId, CmEventGraphicId, CmCardGraphicId})
        respondCommand(id, [this, id] { RunEventAction(id); });
    respondCommand(CmLogonId, [this] { CmLogon(); });
    // Changing the operator is a logon over the present one. Once a first logon has succeeded,
    // CmLogon shows the dialog, and cancelling it leaves the present operator in place.
    respondCommand(CmChangeOperatorId, [this] { CmLogon(); });
    respondCommand(CmLogoffId, [this] { CmLogoff(); });
    respondCommand(CmStationExitId, [this] { CmExit(); });
    respondCommand(CmStationAboutId, [this] { CmAbout(); });
    // Relies on the ids from 120 to 127 being consecutive. CmConnectionsId is 130, outside the
    // run, and so is registered separately.
    for (int id = CmDoorId; id <= CmEventControlId; ++id)
        respondCommand(id, [this, id] { OpenCommandDialog(id); });
    respondCommand(CmConnectionsId, [this] { OpenCommandDialog(CmConnectionsId); });
    for (int id = CmFirstReportId; id <= CmLastReportId; ++id)
        respondCommand(id, [this, id] { ShowReport(ReportLetter(id)); });
    respondCommand(CmPreferencesId, [this] { CmPreferences(); });
    respondCommand(CmArchiveId, [this] { OpenArchiveDialog(false); });
    respondCommand(CmToAccessControlId, [this] { CmSwitchProgram(CmToAccessControlId); });
    respondCommand(CmToHardwareSetupId, [this] { CmSwitchProgram(CmToHardwareSetupId); });
}

void ZandrelWindow::RespondToMessages() {
    // Closes the top-level window, not just this one inside it, and answers 1 only when the close
    // was accepted.
    respondMessage(ui::MsgClose, [this](std::uint64_t, std::int64_t) { return window()->close() ? 1 : 0; });
    respondMessage(ui::MsgQueryEndSession, [this](std::uint64_t, std::int64_t) { return EvQueryEndSession() ? 1 : 0; });
    respondMessage(ui::MsgHotKey, [this](std::uint64_t id, std::int64_t) {
        EvHotKey(static_cast<int>(id));
        return 0;
    });
    // Lets the menus be brought up to date by a message, so ApplyOperatorMenus can run more than
    // once for the same menu.
    respondMessage(MsgApplyMenus, [this](std::uint64_t, std::int64_t) {
        ApplyOperatorMenus();
        return 0;
    });
    respondMessage(AutoLogoffMessage, [this](std::uint64_t, std::int64_t) {
        EvAutoLogout();
        return 0;
    });
}

bool ZandrelWindow::command(int id) {
    // Asked afresh at the moment of running: greying is only as recent as the last EnableCommands,
    // and hot keys or posted commands do not pass through a greyed item at all.
    if (!IsCommandEnabled(id))
        return true; // a greyed command does nothing, whichever way it came
    return TAccessWindow::command(id);
}

CommandState ZandrelWindow::State() const {
    CommandState s;
    s.mask = privilegeMask_;
    s.loggedOn = IsLoggedOn();
    s.acknowledgeEnabled = acknowledgeEnabled_;
    s.unacknowledgedEvents = unackedExist_;
    s.commentEnabled = commentEnabled_;
    s.instructionsEnabled = instructionsEnabled_;
    s.graphicEnabled = graphicEnabled_;
    s.cardGraphicEnabled = cardGraphicEnabled_;
    return s;
}

bool ZandrelWindow::IsCommandEnabled(int id) const { return CommandEnabled(id, State()); }

bool ZandrelWindow::CePreferences() const { return IsCommandEnabled(CmPreferencesId); }

// Has to follow a change to anything State() reads, or the menus and buttons keep showing the old
// answer.
void ZandrelWindow::EnableCommands() {
    ZandrelFrame *frame = Frame();
    if (!frame)
        return;
    // One snapshot serves the whole loop, so all commands are judged by the same state.
    const CommandState state = State();
    for (int id : StationCommands) {
        const bool on = CommandEnabled(id, state);
        // Either lookup may find nothing: the start menu has few of these commands, and archiving
        // exists only on the commander.
        if (QAction *item = frame->menuAction(id))
            item->setEnabled(on);
        if (QAction *button = frame->gadgetAction(id))
            button->setEnabled(on);
    }
}

// Logged on: "&Preview" only in debug mode, "Event Control Modules" once at the end of the
// Command popup (a second logon, or a second request, added it again), and the logoff button.
void ZandrelWindow::ApplyOperatorMenus() {
    // Must run after setMenu, because a new ZandrelMenu has Preview in it and lacks the modules
    // item.
    ZandrelFrame *frame = Frame();
    if (!frame)
        return;
    if (IsLoggedOn()) {
        if (!DebugMenus())
            frame->removeMenuItem(CmPreviewId);
        if (!frame->menuAction(CmEventControlId))
            frame->appendMenuItem(CommandPopupPosition, {CmEventControlId, EventControlModulesText});
        // Position 0 is the place TopBarGadgets keeps for this button.
        frame->replaceGadget(frame->toolBar(), 0, LogoffButton());
    } else {
        frame->replaceGadget(frame->toolBar(), 0, LogonButton());
    }
    ShrinkIfEmpty();
    // Comes last so that the item and button just added are greyed too; the modules item, for
    // example, needs both PrivCommands and PrivReports.
    EnableCommands();
}

void ZandrelWindow::CmSwitchProgram(int command) {
    // Class, executable and title must all belong to the same program, so one flag picks all
    // three. Any id other than CmToAccessControlId means the hardware program.
    const bool cards = command == CmToAccessControlId;
    const char *windowClass = ProgramTable[cards ? PT_ClassCard : PT_ClassHardware];
    const char *executable = ProgramTable[cards ? PT_ExeCard : PT_ExeHardware];
    const char *programTitle = ProgramTable[cards ? PT_TitleCard : PT_TitleHardware];
    StartProgram(windowClass, executable, programTitle, 0, ShowNormal, false, nullptr);
}

// The door, point and group dialogs open modeless, one command dialog at a time; the preview
// of the queue is modal; the modules dialog modeless, one on the machine; the connections dialog
// modal.
void ZandrelWindow::OpenCommandDialog(int command) {
    // User id and mask are passed as functions, not values: a modeless dialog can stay open while
    // the operator changes, and it then asks for the current ones. They capture this window, which
    // must therefore outlive whatever holds the link.
    CommandLink link{dispatch_.get(), [this] { return operator_.userId; }, [this] { return privilegeMask_; }};
    // This and the connections dialog have openers of their own and do not go through the maker
    // below.
    if (command == CmEventControlId) {
        OpenEventControlDialog(this, link);
        return;
    }
    if (command == CmConnectionsId) {
        RunConnectToNetworkDialog(this, link);
        return;
    }
    // The maker only describes how to build the dialog; nothing is created until it is called with
    // a parent. Each maker holds its own copy of the link, so it does not depend on this
    // function's local.
    CommandDialogMaker make;
    switch (command) {
    case CmDoorId: make = [link](QWidget *parent) { return new CommandAccessPointDialog(parent, link); }; break;
    case CmInputPointsId: make = [link](QWidget *parent) { return new CommandInputPointDialog(parent, link); }; break;
    case CmOutputPointsId: make = [link](QWidget *parent) { return new CommandOutputPointDialog(parent, link); }; break;
    case CmDoorGroupsId:
        make = [link](QWidget *parent) { return new CommandAccessPointGroupDialog(parent, link); };
        break;
    case CmInputGroupsId:
        make = [link](QWidget *parent) { return new CommandInputPointGroupDialog(parent, link); };
        break;
    case CmOutputGroupsId:
        make = [link](QWidget *parent) { return new CommandOutputPointGroupDialog(parent, link); };
        break;
    case CmPreviewId:
        // Without the scheduler table the command does nothing. The preview lives on the stack, as
        // execute() returns only when it is closed.
        if (GlobalTables.Scheduler)
            PreviewDialog(this, *GlobalTables.Scheduler, link).execute();
        return;
    // Leaves before an empty maker could be passed on.
    default: return;
    }
    // The qualifier is needed: inside the class the plain name finds this member function, which
    // takes an id, and hides the free one.
    orvessa::OpenCommandDialog(this, make);
}

// Modal; the automatic mode starts its own run after a countdown.
void ZandrelWindow::OpenArchiveDialog(bool automatic) {
    // The call blocks until the dialog closes, which is why CheckAutoArchive saves the next due
    // time before coming here. The menu command passes false and gets the manual mode.
    TArchiveDialog dialog(this, automatic ? TArchiveDialog::Automatic : TArchiveDialog::Manual, privilegeMask_);
    dialog.execute();
}

} // namespace orvessa
