#include "card/shell/card_window.h"

#include "card/shell/card_menus.h"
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

constexpr int kBadgeLoadingDefaultMs = 3000;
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
    badging_ = std::make_unique<TBadgingSettings>();
    badgeStartupState_ = 0;
    badgingBusy_ = false;
    if (badging_->GetEnabled() && !HasBadgeConversation())
        std::fprintf(stderr, "orvessa: %s: [Badge] Enabled is on, but this build does not drive the badge designer "
                             "yet\n",
                     ProgramTable[PT_TitleCard]);
}

// Nothing else may refuse: the designer is asked to go, the link goes, then the shell's close.
bool CardDataWindow::canClose() {
    CloseBadgeDesigner();
    badging_.reset();
    return DataWindow::CanClose();
}

void CardDataWindow::evTimer(int id) {
    if (id == kBadgeTimerId)
        BadgeStartupStep();
    else
        DataWindow::EvTimer(id);
}

void CardDataWindow::OperatorTaken(bool atStart) {
    if (atStart || (badgeStartupState_ == 0 && badging_ && badging_->GetEnabled()))
        StartBadgeDesigner();
}

void CardDataWindow::StartBadgeDesigner() {
    if (!HasBadgeConversation())
        return;
    setTimer(kBadgeTimerId, ini::profileInt(IniVocabulary[IV_Badge], "BadgeLoading", kBadgeLoadingDefaultMs));
    QMetaObject::invokeMethod(this, [this] { evTimer(kBadgeTimerId); }, Qt::QueuedConnection);
    badgeStartupState_ = 1;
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

void CardDataWindow::BadgeStartupStep() {}

void CardDataWindow::SetBadgingBusy(bool busy) {
    badgingBusy_ = busy;
    UpdateMenus();
}

void CardDataWindow::CmToHardwareSetup() {
    StartProgram(ProgramTable[PT_ClassHardware], ProgramTable[PT_ExeHardware], ProgramTable[PT_TitleHardware], 0,
                 ShowNormal, false, nullptr);
}

} // namespace orvessa
