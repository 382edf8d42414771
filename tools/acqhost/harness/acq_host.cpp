/*
 * Plays the host's side of the acquisition interface: it opens a plug-in, hands it a window and a
 * capability array, passes calls on and keeps what comes back. The callbacks are static functions,
 * so add and timeLapse mark their object as the running host while their call lasts, and the
 * callbacks record into that object. open has to answer 0 before the other calls make sense, and
 * close is left to the caller, as the destructor does not call it.
 */
#include "tools/acqhost/harness/acq_host.h"

#include "platform/board/board_simulation.h"

#include <QPainter>
#include <algorithm>

namespace orvessa::acqhost {

namespace {
// The host whose call is running: the plug-in's callbacks carry no pointer back.
AcqHost *running = nullptr;

// Puts the former host back at the end instead of null, so a callback that starts another call
// leaves the outer one still receiving its own.
class RunningCall {
public:
    explicit RunningCall(AcqHost *host) : previous_(running) { running = host; }
    ~RunningCall() { running = previous_; }

private:
    AcqHost *previous_;
};
} // namespace

AcqHost::AcqHost(PluginLibrary &plugin) : plugin_(plugin), window_(std::make_unique<board::BoardView>()) {
    window_->setWindowTitle("Lumetra");
    window_->setGeometry(40, 40, 640, 480);
}

AcqHost::~AcqHost() = default;

std::int32_t AcqHost::open(int entries) {
    const std::int32_t answer = plugin_.AcqOpen();
    if (answer != 0)
        return answer;
    plugin_.AcqControl(acq::kCodeHostWindow, 0, window_.get());
    // At least 64 entries are allocated whatever number is announced. With entries 16, entry 0
    // holds 16 and entries 16 to 63 stay kUntouched unless the plug-in writes past what it was
    // told. The array is a member, so the pointer outlives this call.
    capabilities_.assign(static_cast<std::size_t>(std::max(entries, kHostCapabilities)), kUntouched);
    capabilities_[0] = entries;
    plugin_.AcqControl(acq::kCodeCapabilities, 0, capabilities_.data());
    return answer;
}

std::string AcqHost::errorText() {
    // The plug-in is not told the size, so its text and closing zero have to fit in 128 bytes.
    char text[128] = {};
    plugin_.AcqErrorMsg(text);
    return text;
}

std::int32_t AcqHost::control(std::uint32_t code, std::uint32_t value, void *pointer) {
    return plugin_.AcqControl(code, value, pointer);
}

std::int32_t AcqHost::close() { return plugin_.AcqClose(); }

int AcqHost::lineBytes() {
    const bool colour = control(acq::kCodeColour) == 1;
    const bool grey = control(acq::kQuery | acq::kCodeGrey) == 1;
    return colour && !grey ? 3 : 1;
}

std::vector<std::uint8_t> AcqHost::line(int x, int y, int count) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count * lineBytes()), 0);
    plugin_.AcqGetLine(x, y, static_cast<std::uint32_t>(count), out.data());
    return out;
}

std::int32_t AcqHost::image(std::int32_t target) {
    const std::int32_t answer = plugin_.AcqGetImage(target);
    // A negative answer is no image, so the earlier one stays the last.
    if (answer >= 0)
        lastImage_ = answer;
    return answer;
}

std::int32_t AcqHost::add(int count, int divisor, bool record,
                          std::function<std::int32_t(const ProgressCall &)> answer) {
    progress_.clear();
    progressAnswer_ = std::move(answer);
    // Lives on the stack, so the plug-in may use it only until AcqAdd returns.
    acq::ProgressRecord progress{&AcqHost::progressCallback, kProgressUser};
    const RunningCall call(this);
    const std::int32_t result = plugin_.AcqAdd(count, divisor, record ? &progress : nullptr);
    if (result >= 0)
        lastImage_ = result;
    return result;
}

std::int32_t AcqHost::progressCallback(std::int32_t code, std::int32_t a, std::int32_t b, std::int32_t c) {
    if (!running)
        return 0;
    const ProgressCall call{code, a, b, c};
    // Recorded before the answer is asked for, so the answering function already finds this call
    // in progress().
    running->progress_.push_back(call);
    return running->progressAnswer_ ? running->progressAnswer_(call) : 0;
}

QImage AcqHost::softPreview() {
    std::int32_t width = 0, height = 0;
    if (plugin_.AcqSoftPassThruOpen(0, 0, &width, &height) != 0)
        return {};
    // The width is rounded up to a multiple of four: 641 becomes 644, 640 stays. The red fill
    // shows where the plug-in painted nothing.
    QImage picture((width + 3) / 4 * 4, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    {
        // The painter must end before the preview is closed and the picture returned, hence the
        // block.
        QPainter painter(&picture);
        plugin_.AcqSoftPassThru(&painter);
    }
    plugin_.AcqSoftPassThruClose();
    return picture;
}

std::int32_t AcqHost::timeLapse(const std::string &base, int count, int first, unsigned interval,
                                const acq::LapseRect *rect, std::function<void(const LapseCall &)> onCall) {
    lapseCalls_.clear();
    onLapseCall_ = std::move(onCall);
    const RunningCall call(this);
    return plugin_.AcqTimeLapse(base.c_str(), count, first, interval, rect, &AcqHost::lapseCallback, kLapseUser);
}

void AcqHost::lapseCallback(std::int32_t number, std::int32_t phase, std::int32_t user) {
    if (!running)
        return;
    const LapseCall call{number, phase, user, board::simulation::clockMs()};
    running->lapseCalls_.push_back(call);
    if (running->onLapseCall_)
        running->onLapseCall_(call);
}

} // namespace orvessa::acqhost
