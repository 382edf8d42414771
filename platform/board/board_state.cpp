/*
 * Holds the state of the one simulated board: display, video window, adjustments, screen and
 * capture images, key mask and call trace. Board::get() builds it from the simulation file on
 * first use and reset() replaces it. A grab copies the current pattern into the images, while live
 * video only has a timer ask the registered views to repaint. Timer and window follower belong to
 * the application object, so the board holds them through pointers that notice their deletion.
 */
#include "platform/board/board_state.h"

#include "platform/board/auto_window.h"
#include "platform/board/pixels.h"

#include <QCoreApplication>
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <cstring>
#include <cstdio>
#include <memory>

namespace orvessa::board {

namespace {

std::unique_ptr<Board> &boardSlot() {
    static std::unique_ptr<Board> board;
    return board;
}

// Later sources win: 1024 by 768 at 24 bits, then the primary screen of a GUI program, then each
// value the simulation file sets. A file that gives only a width of 800 on a 1920 by 1080 screen
// yields 800 by 1080.
DisplayFacts displayFrom(const SimulationConfig &config) {
    DisplayFacts d{1024, 768, 24};
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()); gui && gui->primaryScreen()) {
        const QScreen *screen = gui->primaryScreen();
        d = {screen->geometry().width(), screen->geometry().height(), screen->depth()};
    }
    if (config.displayWidth)
        d.width = *config.displayWidth;
    if (config.displayHeight)
        d.height = *config.displayHeight;
    if (config.displayBits)
        d.bitsPerPixel = *config.displayBits;
    // A depth that is neither 4 nor accepted by isKnownDepth() becomes 24, whether it came from
    // the screen or the file.
    if (d.bitsPerPixel != 4 && !isKnownDepth(d.bitsPerPixel))
        d.bitsPerPixel = 24;
    return d;
}

QImage blankScreen(const DisplayFacts &d) {
    QImage screen(d.width, d.height, surfaceFormat(d.bitsPerPixel));
    if (screen.format() == QImage::Format_Indexed8) {
        // An indexed image needs its colour table before its pixels mean anything; the fill then
        // selects palette entry 0.
        screen.setColorTable(boardPalette());
        screen.fill(0);
    } else {
        screen.fill(Qt::black);
    }
    return screen;
}

// 4095 prints as 4095 and 4096 as 0x1000. Below -4096 the two's complement shows: -5000 becomes
// 0xffffffffffffec78.
std::string hexOrDecimal(long long v) {
    char text[32];
    std::snprintf(text, sizeof text, (v >= 0x1000 || v < -0x1000) ? "0x%llx" : "%lld", v);
    return text;
}

} // namespace

std::string TraceEntry::text() const {
    std::string out = call + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        out += (i ? ", " : "") + hexOrDecimal(args[i]);
    return out + ")";
}

// The ring is allocated at the first call. Once it is full, each new call overwrites the oldest,
// and arguments beyond kMostArgs are dropped.
void CallTrace::add(const char *call, std::initializer_list<long long> args) {
    if (ring_.empty())
        ring_.resize(kLimit);
    Stored &slot = ring_[next_];
    slot.call = call;
    slot.argCount = std::min(args.size(), kMostArgs);
    std::copy_n(args.begin(), slot.argCount, slot.args.begin());
    next_ = (next_ + 1) % kLimit;
    count_ = std::min(count_ + 1, kLimit);
}

std::vector<TraceEntry> CallTrace::entries() const {
    std::vector<TraceEntry> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) {
        // Reads oldest first. After three calls next_ and count_ are both 3, giving slots 0, 1 and
        // 2; in a full ring the oldest is at next_ itself. Adding kLimit before subtracting keeps
        // the index from going below zero.
        const Stored &s = ring_[(next_ + kLimit - count_ + i) % kLimit];
        out.push_back({s.call, std::vector<long long>(s.args.begin(), s.args.begin() + static_cast<std::ptrdiff_t>(s.argCount))});
    }
    return out;
}

// Virtual time carries on from the real elapsed time, so switching over makes no jump. Switching
// on again while virtual keeps the time already advanced.
void BoardClock::useVirtual(bool on) {
    if (on && !virtual_)
        virtualMs_ = real_.elapsed();
    virtual_ = on;
}

void BoardClock::wait(int milliseconds) {
    // This also keeps a negative wait from becoming a huge unsigned sleep.
    if (milliseconds <= 0)
        return;
    if (virtual_)
        virtualMs_ += milliseconds;
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

Board &Board::get() {
    auto &slot = boardSlot();
    if (!slot)
        slot.reset(new Board());
    return *slot;
}

// The old board, with its follower and timer, is gone before the new one is built. References
// obtained from get() earlier are invalid afterwards.
void Board::reset() {
    auto &slot = boardSlot();
    slot.reset();
    slot.reset(new Board());
}

// The order matters: the display facts come from the configuration, and the blank screen needs
// their size and depth.
Board::Board() {
    config = readSimulationConfig(simulationFilePath());
    display = displayFrom(config);
    initFailuresLeft = config.initFailures;
    screen = blankScreen(display);
    loadDefaultAdjustments();
}

// The application may already have deleted these two children; the pointers are then null and the
// deletes do nothing.
Board::~Board() {
    delete follower_.data();
    delete liveTimer_.data();
}

// Answers -1 for a standard, type or index without a default. For standard 1, brightness with type
// 2 is 30 - 2 = 28, and contrast with type 1 is 34 + 2 = 36.
int Board::defaultAdjustment(int standard, int type, int index) {
    if (standard < 0 || standard > 1 || type < 0 || type > 3)
        return -1;
    switch (index) {
    case 0: return 32;                                            // hue
    case 1: return type == 2 ? 30 : 32;                           // saturation
    case 2: return (standard == 1 ? 30 : 32) - (type == 2 ? 2 : 0); // brightness
    case 3: return (standard == 1 ? 34 : 32) + (type == 1 ? 2 : 0); // contrast
    case 6: return 3;                                             // sharpness
    case 9: return 28;                                            // filter
    case 4: case 5: case 7: case 8: return 0;
    default: return -1;
    }
}

void Board::loadDefaultAdjustments() {
    // Indexes 10 to 15 have no default, and their -1 is stored as 0.
    for (int i = 0; i < 16; ++i)
        adjustments[static_cast<std::size_t>(i)] = std::max(0, defaultAdjustment(standard, type, i));
}

PatternInput Board::patternInput() const { return {standard, type, source, isWendrel(), adjustments}; }

VideoGeometry Board::videoGeometry() const {
    return {videoWindow.width, videoWindow.height, scaled, xCenter, yCenter};
}

void Board::setVideoWindow(const BoardRect &rect) {
    // The follower calls this for many window events; an unchanged rectangle must not clear
    // frozenIntact or cause a repaint.
    if (rect == videoWindow)
        return;
    videoWindow = rect;
    frozenIntact = false;
    repaintViews();
}

bool Board::keyedAt(int column, int line) const {
    if (keyRowBytes <= 0 || column < 0 || column >= keyRowBytes * 8)
        return false;
    const int row = videoWindow.height > fieldLines() ? line / 2 : line;
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(keyRowBytes) + column / 8;
    return at < keyMask.size() && (keyMask[at] >> (column % 8) & 1);
}

void Board::grabFrame() {
    // The time is read once, so the screen and the capture image are frozen at the same moment.
    const std::int64_t now = clock.now();
    const BoardRect &v = videoWindow;
    if (v.width > 0 && v.height > 0) {
        const VideoPicture &still = pattern.picture(patternInput(), videoGeometry(), display.bitsPerPixel);
        const StripeRows stripe = stripeAt(now, v.height);
        const int bpp = bytesPerPixel(display.bitsPerPixel);
        // Clips a window that lies partly off the screen. With v.x at -10 the copy starts at
        // screen column 0 and picture column 10; a window wholly outside leaves no rows to copy.
        const QRect onScreen = v.toQRect() & screen.rect();
        std::vector<std::uint8_t> stripeLine(static_cast<std::size_t>(onScreen.width() * bpp));
        // The screen's 32-bit pixels keep their unused byte at 0xFF, as the picture's own do.
        const std::uint32_t stripeValue = still.stripeValue | (display.bitsPerPixel == 32 ? 0xFF000000u : 0);
        for (int x = 0; x < onScreen.width(); ++x)
            writePixel(stripeLine.data() + x * bpp, stripeValue, display.bitsPerPixel);
        for (int sy = onScreen.top(); sy <= onScreen.bottom(); ++sy) {
            const int line = sy - v.y;
            // Stripe rows count from the top of the video window, not of the screen. They come
            // from the one line prepared above, all others from the still picture.
            const bool inStripe = line >= stripe.top && line < stripe.top + stripe.rows;
            const std::uint8_t *from = inStripe ? stripeLine.data()
                                                : still.display.constScanLine(line) + (onScreen.left() - v.x) * bpp;
            std::uint8_t *to = screen.scanLine(sy) + onScreen.left() * bpp;
            if (!keyEnabled) {
                std::memcpy(to, from, stripeLine.size());
                continue;
            }
            // With keying on, only pixels whose mask bit is set take the video; the others keep
            // what the screen already holds.
            for (int x = 0; x < onScreen.width(); ++x)
                if (keyedAt(onScreen.left() + x - v.x, line))
                    std::memcpy(to + x * bpp, from + x * bpp, static_cast<std::size_t>(bpp));
        }
        frozenIntact = true;
    }
    // The capture image is filled at its own size and depth, whatever the video window's area or
    // the key mask.
    if (!capture.isNull()) {
        const VideoGeometry whole{capture.width(), capture.height(), true, 0, 0};
        capture = toDisplayFormat(pattern.frame(patternInput(), whole, captureBits, now), captureBits);
    }
    repaintViews();
}

void Board::setLive(bool on) {
    live = on;
    updateLiveTimer();
    repaintViews();
}

void Board::follow(QWidget *window, int x, int y, int flags) {
    // Only one follower may exist, or two windows would both move the video rectangle.
    detachWindow();
    follower_ = new AutoWindowFollower(QCoreApplication::instance(), window, x, y, flags);
}

void Board::detachWindow() { delete follower_.data(); }

void Board::addView(QWidget *view) {
    views_.emplace_back(view);
    updateLiveTimer();
}

void Board::removeView(QWidget *view) {
    // Entries whose widget has been destroyed are dropped along with the given view.
    std::erase_if(views_, [view](const QPointer<QWidget> &v) { return v.isNull() || v == view; });
    updateLiveTimer();
}

void Board::repaintViews() {
    for (const auto &view : views_)
        if (view)
            view->update();
}

// Live video moves on at the frame rate while some window shows the board.
void Board::updateLiveTimer() {
    // The timer needs an application object as its parent, so without one live video starts no
    // timer.
    const bool wanted = live && !views_.empty() && QCoreApplication::instance();
    if (!wanted) {
        if (liveTimer_)
            liveTimer_->stop();
        return;
    }
    if (!liveTimer_) {
        liveTimer_ = new QTimer(QCoreApplication::instance());
        QObject::connect(liveTimer_.data(), &QTimer::timeout, [] { Board::get().repaintViews(); });
    }
    // The interval is two fields long: a field time of 20 ms would give a repaint every 40 ms.
    liveTimer_->setInterval(2 * fieldMs());
    if (!liveTimer_->isActive())
        liveTimer_->start();
}

} // namespace orvessa::board
