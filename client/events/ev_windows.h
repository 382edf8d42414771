#pragma once
// The windows that show one event's details: the cardholder picture (EvCardWindow), the
// event graphic (EvGrafWindow) and the instructions (EvInstWindow). Each is a top-level
// window, at most one of each kind at a time, reused for the next event; each remembers its
// position and size in its own INI section when it closes.
#include "custlib/picture_window.h"
#include "platform/ui/frame.h"

#include <QRect>
#include <QString>
#include <string>

class QPlainTextEdit;

namespace orvessa::client {

// Where a window kind keeps its place: INI section, defaults, and whether a stored place off
// the screen is brought back (an X or Y beyond the screen becomes 10).
struct EvWindowPlace {
    const char *section;
    int x, y, w, h;
    bool keptOnScreen;
};
inline constexpr EvWindowPlace CardGraphicPlace{"CardGraphic", 100, 150, 330, 440, false};
inline constexpr EvWindowPlace EventGraphicPlace{"EventGraphic", 200, 150, 330, 440, true};
inline constexpr EvWindowPlace InstructionsPlace{"Instructions", 200, 150, 330, 440, true};

// The stored place of a window kind (keys "X", "Y", "W", "H").
QRect ReadEvWindowPlace(const EvWindowPlace &place);
void SaveEvWindowPlace(const EvWindowPlace &place, const QWidget &window);

class EvCardWindow : public BitmapWindow {
    Q_OBJECT
public:
    EvCardWindow();
    ~EvCardWindow() override;

protected:
    bool canClose() override;
};

class EvGrafWindow : public BitmapWindow {
    Q_OBJECT
public:
    EvGrafWindow();
    ~EvGrafWindow() override;

protected:
    bool canClose() override;
};

class EvInstWindow : public ui::FrameWindow {
    Q_OBJECT
public:
    static constexpr int EditId = 122;
    static constexpr int CmExit = 24310, CmNothing = 185;
    // The largest instruction file shown.
    static constexpr qint64 MaxFileSize = 65534;
    // The reasons of the error text: no such file, unreadable, empty or too large.
    static constexpr int StrUnableToFind = 3012, StrUnableToLoad = 3013, StrTooLargeOrEmpty = 3014,
                         StrNotEnoughMemory = 3017;

    EvInstWindow();
    ~EvInstWindow() override;

    // Shows the file at path; a path equal to the one shown is not read again. A file that
    // cannot be shown leaves the error text in the window, and the next request tries again.
    void ShowFile(const std::string &path);
    // Reads the file into the edit; false with the reason's string id when it cannot.
    bool LoadFile(const std::string &path);

    const std::string &FileName() const { return fileName_; }
    QPlainTextEdit *Edit() const { return edit_; }
    int ReasonStringId() const { return reason_; }

protected:
    bool canClose() override;

private:
    std::string fileName_;
    QPlainTextEdit *edit_;
    int reason_ = 0;
};

// The windows open now (nullptr when none).
EvCardWindow *CurrentCardWindow();
EvGrafWindow *CurrentGraphicWindow();
EvInstWindow *CurrentInstructionsWindow();

// What the event list does with the events' requests. restoreFocus: the focus goes back to
// the window that had it (the main window's restore-focus switch).
void ShowEvCardWindow(const std::string &path, const std::string &cardholder, bool restoreFocus);
void ShowEvGrafWindow(const std::string &path, const std::string &stateText, bool restoreFocus);
void ShowEvInstWindow(const std::string &path, const std::string &stateText);
// Closes the window (its place is saved) and deletes it; the next request makes a new one.
void CloseEvCardWindow();
void CloseEvGrafWindow();
// All three, as the station ends.
void CloseEvWindows();

} // namespace orvessa::client
