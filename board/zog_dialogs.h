#pragma once
// The grab application's setup dialogs (Video Setup 102, Grab Setup 103, Configure 140 and the
// advanced Configure 141) and its About box (104). The setup dialogs change the settings in
// memory and act on the board at each change; OK and Cancel both close them and undo nothing.
#include "board/zog_session.h"
#include "platform/ui/dialog.h"

#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvessa::zog {

inline constexpr int kIdReset = 1010;

// What the four setup dialogs share: controls that do not apply hidden, the controls filled,
// the dialog beside the main window and never moved over it, live video started on opening,
// and the scroll bars of their tables.
class ZogSetupDialog : public ui::Dialog {
public:
    ZogSetupDialog(ZogSession &session, int resourceId);

    void SetCheck(int id, bool on);
    bool IsChecked(int id) const;
    void SetText(int id, const std::string &text);

protected:
    void setupWindow() override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    virtual void HideWhatDoesNotApply() {}
    virtual void Fill() = 0;

    // A scroll bar of the dialog's table: the static showing its value, the setting it moves
    // within minimum to maximum, and what a step does besides.
    void AddBar(int bar, int value, int minimum, int maximum, std::uint16_t &setting,
                std::function<void(int)> action = {});
    void FillBars();
    void EnableControl(int id, bool on);
    // The radio buttons first to last: the one at index checked, the others not.
    void CheckOne(int first, int last, int index);

    ZogSession &session_;
    ZogSettings &settings_;

private:
    struct Bar {
        int bar, value, minimum, maximum;
        std::uint16_t *setting;
    };
    void PlaceBesideMainWindow();

    std::vector<Bar> bars_;
    bool shown_ = false;
    bool placing_ = true;
    QPoint accepted_;
};

class VideoSetupDialog : public ZogSetupDialog {
public:
    explicit VideoSetupDialog(ZogSession &session);

private:
    void HideWhatDoesNotApply() override;
    void Fill() override;
    void InputButton(int id);
    void StandardButton(int standard);
    void Reset();
};

class GrabSetupDialog : public ZogSetupDialog {
public:
    explicit GrabSetupDialog(ZogSession &session);

private:
    void HideWhatDoesNotApply() override;
    void Fill() override;
    void FlashType(int type);
    void Reset();
};

class ConfigureDialog : public ZogSetupDialog {
public:
    explicit ConfigureDialog(ZogSession &session);

private:
    void Fill() override;
    void ScaleVideo();
    void Reset();
};

class AdvancedConfigureDialog : public ZogSetupDialog {
public:
    explicit AdvancedConfigureDialog(ZogSession &session);

private:
    void HideWhatDoesNotApply() override;
    void Fill() override;
    void LteEnable();
    void LiveMode();
    void SeriesButton(int seriesGrab);
    void Reset();
    // A misc setting the board may refuse: a beep when it does.
    void SetMisc(int index, int value);
};

// About: the name and version over the program's picture, centred over the main window.
class AboutDialog : public ui::Dialog {
public:
    explicit AboutDialog(ZogSession &session);

protected:
    void setupWindow() override;
    void showEvent(QShowEvent *event) override;

private:
    ZogSession &session_;
    bool shown_ = false;
};

// The picture of the About box, bitmap 106.
QPixmap DrawAboutBitmap();

// The dialog laid out at the size it will show at (its frame once it is shown).
void FinalSize(QWidget *dialog);
// The dialog placed with its outer rectangle centred over an area.
void CentreOver(QWidget *dialog, const ZogRect &area);

} // namespace orvessa::zog
