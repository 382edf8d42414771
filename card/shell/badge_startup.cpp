// The badge designer's start-up, one step per tick of timer 1001: find the designer or start
// it, open the site's badge layout in it, wait for its main window, switch it into its DDE mode
// and check the mode it ends in. A box of a step kills the timer while it is open and starts it
// again afterwards, so the next tick ends the start-up.
#include "card/badge/badging.h"
#include "card/shell/card_window.h"
#include "common/names.h"
#include "custlib/access_window.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_registry.h"
#include "platform/ui/message_box.h"

#include <cstdio>

namespace orvessa {

namespace {

// The order of the values matters: the range tests from FindDesigner to CheckMode pick out the
// working steps, with Idle and Done outside them.
enum State { Idle = 0, FindDesigner = 1, OpenLayout = 2, WaitForWindow = 3, DdeMode = 4, CheckMode = 5, Done = 6 };

// The order the designer's main window is looked for, with the mode each title names.
constexpr struct {
    const char *title;
    int mode;
} kModeTitles[] = {{"Velcor Access Badge[Demo Mode]", TBadging::ModeDemo},
                   {"Velcor Access Badge[Master Mode]", TBadging::ModeMaster},
                   {"Velcor Access Badge[Server Mode]", TBadging::ModeServer},
                   {"Velcor Access Badge[Browse Mode]", TBadging::ModeBrowse}};

constexpr std::size_t kPathBuffer = 129; // 128 characters
constexpr const char *kPendingItem = "Executepending";

// The default is empty text, so the steps handle a missing entry and a blank one alike.
std::string badgeKey(const char *key) { return ini::profileString(IniVocabulary[IV_Badge], key, "", kPathBuffer); }

} // namespace

// Runs one tick. The state is read before the step so that CountBadgeStep can tell afterwards
// whether the step moved on.
void CardDataWindow::BadgeStartupStep() {
    // A step can stay open in a message box; a call that comes in meanwhile returns here instead
    // of starting a second step.
    if (badgeStepRunning_ || !badging_)
        return;
    badgeStepRunning_ = true;
    int before = badging_->StartupState();
    // The steps use conversation_ without testing it, so a missing one is turned into Idle, which
    // ends the start-up in the default branch.
    if (!conversation_ && before != Done)
        before = Idle; // nothing to talk to
    if (before >= FindDesigner && before <= CheckMode)
        window()->setCursor(Qt::WaitCursor);
    switch (before) {
    case FindDesigner: StepFindDesigner(); break;
    case OpenLayout: StepOpenLayout(); break;
    case WaitForWindow: StepWaitForWindow(); break;
    case DdeMode: StepDdeMode(); break;
    case CheckMode: StepCheckMode(); break;
    case Done:
        window()->unsetCursor();
        EndStartup();
        UpdateTitle("");
        break;
    default:
        window()->unsetCursor();
        EndStartup();
        if (conversation_)
            conversation_->DisconnectAll();
        UpdateTitle("");
        break;
    }
    // Counted while the flag is still set, because reaching the limit opens a box too.
    CountBadgeStep(before);
    badgeStepRunning_ = false;
}

// A designer that never gets on would hold every command back for the rest of the run.
void CardDataWindow::CountBadgeStep(int stateBefore) {
    // Only a tick that leaves the same working state with the timer still running counts as
    // waiting. Any other tick sets the count back to 0, so the limit applies to consecutive ticks
    // in one state.
    const bool waiting = stateBefore >= FindDesigner && stateBefore <= CheckMode &&
                         badging_->StartupState() == stateBefore && timerRunning(kBadgeTimerId);
    badgeStepsInState_ = waiting ? badgeStepsInState_ + 1 : 0;
    if (badgeStepsInState_ < kBadgeStepLimit)
        return;
    std::fprintf(stderr, "orvessa: %s: the badge designer's start-up made no progress in state %d for %d ticks\n",
                 ProgramTable[PT_TitleCard], stateBefore, kBadgeStepLimit);
    killTimer(kBadgeTimerId);
    BadgeBox("Velcor Access Badge is not responding.", "Badging Error");
    FinishStartup();
}

// Has three outcomes: a window found moves on to OpenLayout, a conversation without a window keeps
// the state for another tick, and with neither the program named in the ini file is started.
void CardDataWindow::StepFindDesigner() {
    if (ReadDesignerMode(true)) {
        badging_->SetStartupState(OpenLayout);
        return;
    }
    UpdateTitle("Loading Velcor Access Badge");
    if (!conversation_->IsConnected())
        conversation_->Connect(TBadging::Service, TBadging::Topic);
    if (conversation_->IsConnected())
        return; // it answers; its window is looked for again at the next tick
    conversation_->DisconnectAll();
    const std::string program = badgeKey("Cresmark");
    if (program.empty()) {
        killTimer(kBadgeTimerId);
        BadgeBox("The path to Cresmark is blank or not in the ini file.", "Setup missing");
        // Done is set before the timer runs again, so the next tick takes the closing branch
        // instead of searching once more.
        badging_->SetStartupState(Done);
        RestartBadgeTimer();
        SetBadgingBusy(false);
        return;
    }
    if (const int error = StartProgramFile(program, {}, ShowMinimized); error != 0) {
        std::fprintf(stderr, "orvessa: %s: cannot start the badge designer %s (error %d)\n", ProgramTable[PT_TitleCard],
                     program.c_str(), error);
        killTimer(kBadgeTimerId);
        // Answering Yes goes on to OpenLayout without a started program; that step then tries to
        // connect at each tick until it succeeds or the tick limit ends the start-up.
        const bool goOn = ui::messageBox(this, "Error Loading Cresmark. Continue?", "Error", ui::BoxYesNo) ==
                          ui::AnswerYes;
        badging_->SetStartupState(goOn ? OpenLayout : Done);
        RestartBadgeTimer();
        return;
    }
    badging_->SetStartupState(OpenLayout);
}

void CardDataWindow::StepOpenLayout() {
    UpdateTitle("Opening Velcor Access Badge");
    if (!conversation_->IsConnected())
        conversation_->Connect(TBadging::Service, TBadging::Topic);
    if (!conversation_->IsConnected())
        return;
    // The next state is set first; the blank path below replaces it with Done.
    badging_->SetStartupState(WaitForWindow);
    const std::string layout = badgeKey("BadgePath");
    if (layout.empty()) {
        killTimer(kBadgeTimerId);
        BadgeBox("BadgePath is blank or not in the ini file.", "Setup missing");
        badging_->SetStartupState(Done);
        RestartBadgeTimer();
        SetBadgingBusy(false);
        return;
    }
    ExecuteOnDesigner("[OPEN " + layout + "]");
}

// Keeps the state until one of the known titles appears. The mode recorded on the way is the one
// StepDdeMode acts on.
void CardDataWindow::StepWaitForWindow() {
    if (ReadDesignerMode(true))
        badging_->SetStartupState(DdeMode);
}

void CardDataWindow::StepDdeMode() {
    UpdateTitle("Setting Velcor Access Badge into DDEMode");
    // A busy designer leaves the state alone, so the step is tried again at the next tick and
    // counts towards the limit.
    if (DesignerBusy())
        return;
    const int mode = badging_->DesignerMode();
    // Server mode gets no command here, yet it passes through CheckMode like the others.
    if ((mode == TBadging::ModeBrowse || mode == TBadging::ModeMaster) && conversation_->IsConnected())
        ExecuteOnDesigner("[DDEMODE ON]");
    // The state still becomes CheckMode after this box. With Demo remembered, neither special case
    // there applies, and that step finishes the start-up.
    if (mode == TBadging::ModeDemo) {
        killTimer(kBadgeTimerId);
        BadgeBox("Cannot fully run Velcor Access Badge without hardware.", "Hardware missing");
        RestartBadgeTimer();
        SetBadgingBusy(false);
    }
    badging_->SetStartupState(CheckMode);
}

void CardDataWindow::StepCheckMode() {
    if (DesignerBusy())
        return;
    // Taken before the titles are read again, since that read overwrites the stored mode. If no
    // title matches, the stored mode stays and both values are equal.
    const int remembered = badging_->DesignerMode();
    ReadDesignerMode(false);
    const int now = badging_->DesignerMode();
    // Browse both before and after means the switch has not shown in the title yet, so the command
    // is sent again and the state is kept; CountBadgeStep bounds the repeats.
    if (remembered == TBadging::ModeBrowse && now == TBadging::ModeBrowse && conversation_->IsConnected()) {
        nstring ignored;
        conversation_->Request(kPendingItem, ignored);
        ExecuteOnDesigner("[DDEMODE ON]");
        return; // still in Browse mode
    }
    // The timer is not restarted after this box, because FinishStartup below closes the start-up
    // in the same tick.
    if (remembered == TBadging::ModeBrowse && now == TBadging::ModeDemo) {
        killTimer(kBadgeTimerId);
        BadgeBox("Error in Velcor Badge Setup.", "Badging Error");
        SetBadgingBusy(false);
    }
    FinishStartup();
}

// Ends the start-up at once, without waiting for another tick: the state becomes Done and
// EndStartup stops the timer.
void CardDataWindow::FinishStartup() {
    badging_->SetStartupState(Done);
    window()->unsetCursor();
    if (conversation_)
        conversation_->DisconnectAll();
    EndStartup();
    UpdateTitle("");
}

void CardDataWindow::EndStartup() {
    killTimer(kBadgeTimerId);
    SetBadgingBusy(false);
}

void CardDataWindow::RestartBadgeTimer() { setTimer(kBadgeTimerId, badgeTimerMs_); }

void CardDataWindow::BadgeBox(const char *text, const char *caption) { ui::messageBox(this, text, caption, ui::BoxOk); }

bool CardDataWindow::DesignerBusy() {
    nstring answer;
    conversation_->Request(kPendingItem, answer);
    // Looks for "true" anywhere in the answer, in lower case; an answer without it, even an empty
    // one, counts as not busy.
    return std::string(answer.Text()).find("true") != std::string::npos;
}

bool CardDataWindow::ExecuteOnDesigner(const std::string &text) { return conversation_->Execute(text.c_str()); }

// The first title in table order that has a window wins. When none has, the stored mode is left
// untouched and the answer is false.
bool CardDataWindow::ReadDesignerMode(bool minimise) {
    for (const auto &candidate : kModeTitles)
        if (const auto designer = ipc::findWindow("", candidate.title)) {
            if (minimise)
                ShowProgramWindow(*designer, ShowMinimize, false);
            badging_->SetDesignerMode(candidate.mode);
            return true;
        }
    return false;
}

} // namespace orvessa
