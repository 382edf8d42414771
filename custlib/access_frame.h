#pragma once
// The main frame of every program: a decorated frame that remembers its position and size
// per operator and program, brings a stored position that is off every screen back on
// screen, and turns F1 in any dialog or menu of the program into context help.
#include "platform/ui/frame.h"

#include <QSize>
#include <memory>
#include <cstdint>
#include <string>

namespace orvessa {

class TGeneralOptions;
class ProgramWindow;

constexpr const char *HelpFile = "ZND_HELP.HLP";

// Size limits of a frame in window pixels (decorations excluded, as Qt measures windows).
struct MinMaxInfo {
    QSize maxSize;
    QSize minTrackSize;
    QSize maxTrackSize;
};

class TAccessFrame : public ui::DecoratedFrame {
    Q_OBJECT
public:
    static constexpr int DefaultX = 10, DefaultY = 10, DefaultW = 93, DefaultH = 484;
    static constexpr int FixedWidth = 476, DecorationHeight = 47;

    TAccessFrame(const std::string &title, QWidget *client, const std::string &helpPropertyName);
    ~TAccessFrame() override;

    const std::string &Title() const { return title_; }
    const std::string &HelpPropertyName() const { return helpProperty_; }

    virtual void EvMenuSelect(int menuItemId, bool popup);
    virtual void EvGetMinMaxInfo(MinMaxInfo &info);
    virtual void InstallHelpHook();
    virtual void RemoveHelpHook();
    // F1 over a control of a dialog: the help context its property names (or its parent's).
    virtual void HelpOnControl(QWidget *control);
    // F1 in a menu: the help context of the remembered menu item, when there is one.
    virtual void HelpOnMenu();

    // Lets the other programs find this frame by its window class and title (the launcher
    // of their main windows brings it forward).
    ProgramWindow *RegisterProgramWindow(const std::string &windowClass);

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    void evMenuSelect(int id, bool popup) override { EvMenuSelect(id, popup); }

    std::uint16_t menuHelpId_ = 0;

private:
    TGeneralOptions &options();
    void restoreGeometry();
    void saveGeometry();
    void applySizeLimits();

    std::string title_;
    std::string helpProperty_;
    std::unique_ptr<TGeneralOptions> ownOptions_;
    class HelpHook;
    std::unique_ptr<HelpHook> hook_;
};

// The help hook's entry: code 0 for a key in a dialog (target: the control), 2 for a key in
// a menu. Posts the matching help request to the frame that installed the hook.
constexpr int HookCodeDialog = 0;
constexpr int HookCodeMenu = 2;
void DialogHook(int code, QWidget *target);

// Gives a dialog a help context under the named property (0 removes it): the dialog and every
// container inside it carry it, since F1 looks at the control and its parent only and a
// control of a laid-out dialog sits in a section or row.
void SetDialogHelpProperty(QWidget *dialog, const char *property, std::uint32_t context);

} // namespace orvessa
