#include "card/shell/card_window.h"

#include "card/badge/badging.h"
#include "card/shell/card_menus.h"
#include "common/dde/dde_application.h"
#include "common/names.h"
#include "custlib/badging_settings.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_messages.h"
#include "platform/ipc/window_registry.h"

#include <QMetaObject>

#include <cstdio>

namespace orvessa {

namespace {

// The order the designer is looked for at the close.
constexpr const char *kDesignerTitles[] = {"Velcor Access Badge[Master Mode]", "Velcor Access Badge[Demo Mode]",
                                           "Velcor Access Badge[Server Mode]", "Velcor Access Badge[Browse Mode]"};

} // namespace

CardDataWindow::CardDataWindow() {
    respondCommand(card::CmToHardwareSetup, [this] { CmToHardwareSetup(); });
}

CardDataWindow::~CardDataWindow() = default;

// The badging link comes first: the menus the shell's set-up refreshes read its busy flag.
void CardDataWindow::setupWindow() {
    CreateBadgingLink();
    DataWindow::SetupWindow();
}

void CardDataWindow::CreateBadgingLink() {
    badging_ = std::make_unique<TBadging>();
    badging_->SetStartupState(0);
    badging_->SetBusy(false);
    SetProgramBadging(badging_.get());
    if (!badging_->Settings().GetEnabled() || conversation_)
        return;
    // The shell's set-up starts DDE after this; the conversation only needs it to connect.
    if (DDEApplication::Current()) {
        conversation_ = new BadgeConv;
        badging_->SetConversation(conversation_);
    } else {
        std::fprintf(stderr, "orvessa: %s: [Badge] Enabled is on, but there is no DDE here: the badge designer is not "
                             "driven\n",
                     ProgramTable[PT_TitleCard]);
    }
}

// Nothing else may refuse: the designer is asked to go, the conversation and the link go, then
// the shell's close.
bool CardDataWindow::canClose() {
    CloseBadgeDesigner();
    killTimer(kBadgeTimerId);
    if (conversation_) {
        conversation_->DisconnectAll();
        delete conversation_;
        conversation_ = nullptr;
    }
    SetProgramBadging(nullptr);
    badging_.reset();
    return DataWindow::CanClose();
}

bool CardDataWindow::HasBadgeConversation() const { return badging_ && badging_->HasConversation(); }

int CardDataWindow::BadgeStartupState() const { return badging_ ? badging_->StartupState() : 0; }

bool CardDataWindow::BadgingBusy() const { return badging_ && badging_->Busy(); }

const TBadgingSettings *CardDataWindow::BadgingSettings() const { return badging_ ? &badging_->Settings() : nullptr; }

void CardDataWindow::evTimer(int id) {
    if (id == kBadgeTimerId)
        BadgeStartupStep();
    else
        DataWindow::EvTimer(id);
}

void CardDataWindow::OperatorTaken(bool atStart) {
    if (atStart || (BadgeStartupState() == 0 && badging_ && badging_->Settings().GetEnabled()))
        StartBadgeDesigner();
}

void CardDataWindow::StartBadgeDesigner() {
    if (!HasBadgeConversation())
        return;
    badgeTimerMs_ = ini::profileInt(IniVocabulary[IV_Badge], "BadgeLoading", kBadgeLoadingDefaultMs);
    if (badgeTimerMs_ <= 0) {
        // A timer that never ticks would hold every command back for the rest of the run.
        std::fprintf(stderr, "orvessa: %s: [Badge] BadgeLoading %d is not a period; %d ms is used\n",
                     ProgramTable[PT_TitleCard], badgeTimerMs_, kBadgeLoadingDefaultMs);
        badgeTimerMs_ = kBadgeLoadingDefaultMs;
    }
    setTimer(kBadgeTimerId, badgeTimerMs_);
    QMetaObject::invokeMethod(this, [this] { evTimer(kBadgeTimerId); }, Qt::QueuedConnection);
    badging_->SetStartupState(1);
    badgeStepsInState_ = 0;
    SetBadgingBusy(true);
}

// The first of the designer's main windows found, by its titles in each of its modes.
void CardDataWindow::CloseBadgeDesigner() {
    if (!HasBadgeConversation())
        return;
    for (const char *title : kDesignerTitles)
        if (const auto designer = ipc::findWindow("", title)) {
            ipc::postWindowMessage(*designer, {CloseMessage, 0, 0});
            return;
        }
}

void CardDataWindow::SetBadgingBusy(bool busy) {
    if (badging_)
        badging_->SetBusy(busy);
    UpdateMenus();
}

void CardDataWindow::CmToHardwareSetup() {
    StartProgram(ProgramTable[PT_ClassHardware], ProgramTable[PT_ExeHardware], ProgramTable[PT_TitleHardware], 0,
                 ShowNormal, false, nullptr);
}

} // namespace orvessa
