#pragma once
// CardDataWindow: the card program's main window, the configuration shell's DataWindow with the
// card program's forms of set-up, timer and close, the switch to hardware setup, and the badge
// designer: the badging link and its conversation, made at set-up, and the designer's start-up
// with the first operator, stepped by timer 1001 (badge_startup.cpp), while which every
// privilege-bound command is held back.
#include "dbshell/shell/data_window.h"

#include <memory>
#include <string>

namespace orvessa {

class BadgeConv;
class TBadging;
class TBadgingSettings;

class CardDataWindow : public DataWindow {
    Q_OBJECT
public:
    static constexpr int kBadgeTimerId = 1001;
    static constexpr int kBadgeLoadingDefaultMs = 3000;
    // Ticks of one start-up state without reaching the next before the designer counts as not
    // responding.
    static constexpr int kBadgeStepLimit = 40;

    CardDataWindow();
    ~CardDataWindow() override;

    void CmToHardwareSetup();

    // With a badge conversation: timer 1001 at [Badge] "BadgeLoading", a first tick at once,
    // start-up state 1 and the busy flag on. Without one: nothing.
    void StartBadgeDesigner();
    // With a badge conversation: asks a running badge designer to close.
    void CloseBadgeDesigner();
    int BadgeStartupState() const;
    bool BadgingBusy() const;
    // The busy flag, then the menus as it leaves them.
    void SetBadgingBusy(bool busy);
    // The badging link's settings, read at set-up; null before and after.
    const TBadgingSettings *BadgingSettings() const;
    TBadging *Badging() const { return badging_.get(); }
    // Timer 1001's period while the start-up runs.
    int BadgeTimerPeriod() const { return badgeTimerMs_; }
    // One step of the start-up (timer 1001); a tick while a step is still open returns at once.
    void BadgeStartupStep();

    bool CommandsHeld() const override { return BadgingBusy(); }
    // The designer starts with the first operator of the run (nobody at start-up included).
    void OperatorTaken(bool atStart) override;

protected:
    void setupWindow() override;
    bool canClose() override;
    void evTimer(int id) override;

private:
    void CreateBadgingLink();
    bool HasBadgeConversation() const;
    // The start-up's states.
    void StepFindDesigner();
    void StepOpenLayout();
    void StepWaitForWindow();
    void StepDdeMode();
    void StepCheckMode();
    void FinishStartup();
    void EndStartup();
    void RestartBadgeTimer();
    void BadgeBox(const char *text, const char *caption);
    bool DesignerBusy();
    bool ExecuteOnDesigner(const std::string &text);
    // The designer's mode from its main window's title; false when no window is found.
    bool ReadDesignerMode(bool minimise);
    void CountBadgeStep(int stateBefore);

    std::unique_ptr<TBadging> badging_;
    BadgeConv *conversation_ = nullptr; // the DDE application's list holds it too
    int badgeTimerMs_ = kBadgeLoadingDefaultMs;
    bool badgeStepRunning_ = false;
    int badgeStepsInState_ = 0;
};

} // namespace orvessa
