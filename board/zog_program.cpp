#include "board/zog_program.h"

#include <QApplication>

namespace orvessa::zog {

namespace {

constexpr int kCmSaveSettings = 4027;
constexpr int kCmExit = 4026;

} // namespace

ZogProgram::ZogProgram(const std::vector<ui::MenuItem> &menu)
    : frame_(std::make_unique<ZogFrame>(menu)), session_(std::make_unique<ZogSession>(frame_.get())) {
    WireCommands();
}

ZogProgram::~ZogProgram() {
    if (started_)
        Exit();
    session_.reset();
}

void ZogProgram::WireCommands() {
    frame_->respondCommand(kCmSaveSettings, [this] { session_->SaveSettings(); });
    frame_->respondCommand(kCmExit, [this] { frame_->close(); });
    frame_->respondCommand(kCmGrab, [this] { session_->SwitchAction(); });
}

bool ZogProgram::Start() {
    session_->CreateWindow();
    started_ = session_->BoardStart();
    if (!started_) {
        // A failed start ends the program without asking more of the board.
        session_->boardStarted = false;
        frame_->SetSession(nullptr);
        frame_->hide();
    }
    return started_;
}

void ZogProgram::Exit() {
    if (exited_)
        return;
    exited_ = true;
    session_->Exit();
}

int RunZog(const std::vector<ui::MenuItem> &menu) {
    ZogProgram program(menu);
    if (!program.Start())
        return 1;
    const int code = QApplication::exec();
    program.Exit();
    return code;
}

} // namespace orvessa::zog
