#pragma once
// The overlay device through the MCI layer, as a program uses it: a private site whose
// SYSTEM.INI names MCIZOV32 for "overlay", a simulated board on a virtual clock (shared with the
// driver, as the board library is), and the driver loaded by the layer.
#include "platform/board/board_simulation.h"
#include "platform/board/zov.h"
#include "platform/mci/mci.h"
#include "platform/mci/mci_driver.h"
#include "platform/ui/dialog.h"
#include "tests/support/temp_site.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace orvessa::test {

struct Rect {
    int x, y, width, height;
    bool operator==(const Rect &) const = default;
};
inline std::ostream &operator<<(std::ostream &out, const Rect &r) {
    return out << r.x << " " << r.y << " " << r.width << " " << r.height;
}

inline const char *kDesktop1024 = "[Display]\nWidth=1024\nHeight=768\nDepth=32\n";

class McizovTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(site.root() / "SYSTEM.INI", "[mci]\noverlay=MCIZOV32\n");
        useBoard(kDesktop1024);
    }
    void TearDown() override {
        mci::closeAllDevices();
        settle();
        ui::clearDialogDrivers();
        board::simulation::reset();
    }

    // A fresh board from this simulation text.
    void useBoard(const std::string &simulation) {
        writeFile(site.root() / "ZOVSIM.INI", simulation);
        board::simulation::reset();
        board::simulation::useVirtualClock(true);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The answer of a command that must succeed.
    static std::string send(const std::string &command, std::size_t answerSize = 256) {
        std::string answer;
        const int error = mci::sendString(command, &answer, answerSize);
        EXPECT_EQ(error, 0) << command << ": " << mci::errorText(error);
        return answer;
    }
    // The error of a command (0: none).
    static int error(const std::string &command, std::size_t answerSize = 256) {
        std::string answer;
        return mci::sendString(command, &answer, answerSize);
    }
    // "open overlay alias v" and the window shown, so live video runs.
    static void openShown(const std::string &options = "") {
        ASSERT_EQ(send("open overlay alias v" + options), "1");
        send("window v state show");
    }
    // The display window's client area on the screen.
    static Rect clientArea() {
        QWidget *w = displayWindow();
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        return {at.x(), at.y(), w->width(), w->height()};
    }

    static QWidget *displayWindow() { return mci::windowFromHandle(std::stoll(send("status v window handle"))); }
    // The driver's own video windows that still exist.
    static std::vector<QWidget *> videoWindows() {
        std::vector<QWidget *> out;
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == "MCISPARVEL")
                out.push_back(w);
        return out;
    }

    // The board's video window.
    static Rect videoRect() {
        std::int16_t r[4] = {};
        ZOV_GetVideoRect(2, r);
        return {r[0], r[1], r[2], r[3]};
    }
    static std::vector<std::string> calls(const std::string &name) {
        std::vector<std::string> out;
        for (const auto &e : board::callTrace())
            if (e.call == name)
                out.push_back(e.text());
        return out;
    }

    TempSite site;
};

} // namespace orvessa::test
