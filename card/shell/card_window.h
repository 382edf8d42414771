#pragma once
// CardDataWindow: the card program's main window, the configuration shell's DataWindow with the
// card program's forms of set-up, timer and close, the switch to hardware setup, and the seams
// of the badge designer's start-up: the badging link's start-up state and busy flag (which holds
// every privilege-bound command back), timer 1001, StartBadgeDesigner and CloseBadgeDesigner.
// The badge designer link fills them; until then no designer starts or closes.
#include "dbshell/data_window.h"

#include <memory>

namespace orvessa {

class TBadgingSettings;

class CardDataWindow : public DataWindow {
    Q_OBJECT
public:
    static constexpr int kBadgeTimerId = 1001;

    CardDataWindow();
    ~CardDataWindow() override;

    void CmToHardwareSetup();

    // With a badge conversation: timer 1001 at [Badge] "BadgeLoading", a first tick at once,
    // start-up state 1 and the busy flag on. Without one: nothing.
    void StartBadgeDesigner();
    // With a badge conversation: asks a running badge designer to close.
    void CloseBadgeDesigner();
    int BadgeStartupState() const { return badgeStartupState_; }
    bool BadgingBusy() const { return badgingBusy_; }
    // The busy flag, then the menus as it leaves them.
    void SetBadgingBusy(bool busy);
    // The badging link's settings, read at set-up; null before and after.
    const TBadgingSettings *BadgingSettings() const { return badging_.get(); }

    bool CommandsHeld() const override { return badgingBusy_; }
    // The designer starts with the first operator of the run (nobody at start-up included).
    void OperatorTaken(bool atStart) override;

protected:
    void setupWindow() override;
    bool canClose() override;
    void evTimer(int id) override;

private:
    void CreateBadgingLink();
    void BadgeStartupStep();
    bool HasBadgeConversation() const { return false; }

    std::unique_ptr<TBadgingSettings> badging_;
    int badgeStartupState_ = 0;
    bool badgingBusy_ = false;
};

} // namespace orvessa
