#pragma once
// The grab application ZOG as one object: its main window and state, started in its fixed order
// and ended after the message loop. main() makes one and runs Qt's loop between Start and Exit;
// tests make one and drive its window.
#include "board/zog_frame.h"
#include "board/zog_session.h"

#include <memory>
#include <vector>

namespace orvessa::zog {

class ZogProgram {
public:
    explicit ZogProgram(const std::vector<ui::MenuItem> &menu);
    ~ZogProgram();

    // The window, the board's start and live video; false when a failure ended the program
    // (its box shown, nothing more asked of the board).
    bool Start();
    // After the message loop: the board stopped and released.
    void Exit();

    ZogFrame &Frame() { return *frame_; }
    ZogSession &Session() { return *session_; }

private:
    void WireCommands();

    std::unique_ptr<ZogFrame> frame_;
    std::unique_ptr<ZogSession> session_;
    bool started_ = false;
    bool exited_ = false;
};

// main()'s whole work: start, run the message loop (which a termination signal ends by the
// window's close), exit; the process's exit code.
int RunZog(const std::vector<ui::MenuItem> &menu);

} // namespace orvessa::zog
