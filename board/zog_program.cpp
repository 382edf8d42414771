/*
 * Builds the window and the session as one program object, ties menu command numbers to session
 * operations and runs Qt's message loop between a start and an exit. The session works on the
 * frame through a plain pointer, so it is made after the frame and destroyed before it. A start
 * that fails returns 1 without entering the loop.
 */
#include "board/zog_program.h"

#include "platform/ui/termination_signals.h"

#include <QApplication>
#include <utility>

namespace orvessa::zog {

namespace {

constexpr int kCmSaveSettings = 4027;
constexpr int kCmExit = 4026;

} // namespace

ZogProgram::ZogProgram(const std::vector<ui::MenuItem> &menu)
    : frame_(std::make_unique<ZogFrame>(menu)), session_(std::make_unique<ZogSession>(frame_.get())) {
    WireCommands();
}

// Exit here covers a started program that was never ended explicitly; exited_ makes a repeated
// call do nothing. The session goes first because its destructor still calls the frame.
ZogProgram::~ZogProgram() {
    if (started_)
        Exit();
    session_.reset();
}

void ZogProgram::WireCommands() {
    ZogSession &s = *session_;
    const std::pair<int, void (ZogSession::*)()> commands[] = {
        {kCmSaveSettings, &ZogSession::SaveSettings},
        {4021, &ZogSession::SaveImage},
        {4022, &ZogSession::LoadImage},
        {4023, &ZogSession::SeriesFile},
        {4024, &ZogSession::PrintSetup},
        {4025, &ZogSession::Print},
        {4020, &ZogSession::About},
        {4130, &ZogSession::Copy},
        {4120, &ZogSession::Configure},
        {4121, &ZogSession::AdvancedConfigure},
        {4140, &ZogSession::SetKey},
        {4150, &ZogSession::ClearKey},
        {4155, &ZogSession::BlendKey},
        {4160, &ZogSession::ReverseImage},
        {4001, &ZogSession::VideoSetup},
        {4002, &ZogSession::GrabSetup},
        {kCmGrab, &ZogSession::SwitchAction},
    };
    // The member pointer is copied into each handler, since the table is gone when WireCommands
    // returns; the session is held by reference.
    for (const auto &[id, member] : commands)
        frame_->respondCommand(id, [&s, handler = member] { (s.*handler)(); });
    frame_->respondCommand(kCmExit, [this] { frame_->close(); });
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
    const ui::CloseOnSignals stopOnSignals("ZOG", [&program] { return &program.Frame(); });
    const int code = QApplication::exec();
    program.Exit();
    return code;
}

} // namespace orvessa::zog
