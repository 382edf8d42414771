/*
 * Simulates a dial-up modem between a host and the panels model it owns: depending on mode_, the
 * host's bytes are parsed as AT command lines or passed on as data. onReceive takes those bytes,
 * while onTick moves what depends on time: dialling, answering, ringing, the escape and a remote
 * hang-up. A dial or an answer only sets a mode and a due time, so nothing connects unless onTick
 * keeps being called. carrier_ and mode_ are separate: after an escape the carrier stays up in
 * command mode, and the host can go back online or hang up.
 */
#include "tools/panelsim/sim/hayes_modem.h"

#include <cctype>

namespace panelsim {

namespace {

// Bytes past this length are dropped without a sign, and the shortened line still runs at its CR.
constexpr std::size_t kMaxCommandLine = 256;

enum Result {
    OK = 0,
    CONNECT = 1,
    NO_CARRIER = 3,
    ERROR = 4,
    NO_DIALTONE = 6,
    BUSY = 7,
    NO_ANSWER = 8,
};

bool isConnect(int code) { return code == 1 || code == 2 || code == 5 || code >= 9; }

// Gives 0 for a code that names no rate, such as 14; finishDial then falls back to connectRate_.
int rateOfCode(int code) {
    switch (code) {
    case 1: return 300;
    case 5: return 1200;
    case 10: return 2400;
    case 11: return 4800;
    case 12: return 9600;
    default: return 0;
    }
}

} // namespace

HayesModem::HayesModem(std::unique_ptr<PanelModel> panels) : panels_(std::move(panels)) { clock_.start(); }

int HayesModem::ConnectCode(int rate) {
    switch (rate) {
    case 300: return 1;
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    default: return 14;
    }
}

std::string HayesModem::ResultWords(int code, int rate) {
    switch (code) {
    case OK: return "OK";
    case CONNECT: return "CONNECT";
    case 2: return "RING";
    case NO_CARRIER: return "NO CARRIER";
    case ERROR: return "ERROR";
    case NO_DIALTONE: return "NO DIALTONE";
    case BUSY: return "BUSY";
    case NO_ANSWER: return "NO ANSWER";
    default: return "CONNECT " + std::to_string(rate);
    }
}

void HayesModem::setNotice(Notice notice) {
    if (panels_)
        panels_->setNotice(notice);
    PanelModel::setNotice(std::move(notice));
}

// The number must be written as execute gathers it: a result set for "555-1234" is never found, as
// the dial looks up "5551234".
void HayesModem::setDialResult(const std::string &number, int resultCode) { dialResults_[number] = resultCode; }

void HayesModem::resetSettings() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    resultLevel_ = 4;
}

void HayesModem::onReceive(std::string_view bytes, const Reply &reply) {
    switch (mode_) {
    case Online: dataBytes(bytes, reply); return;
    case Dialing:
    case Answering:
        // Any character from the host abandons the call being set up.
        mode_ = Command;
        // The bytes that broke off the call are not kept as the start of a command. A call that
        // was waiting to be answered is still there and goes on ringing.
        sendResult(NO_CARRIER, reply);
        return;
    case Command: {
        std::string echoed;
        for (char c : bytes) {
            if (echo_ && !dead_)
                echoed += c;
            if (c != '\r') {
                commandByte(c, reply);
                continue;
            }
            // The echo goes out before the line runs, so the host sees its command ahead of the
            // result.
            if (!echoed.empty())
                reply(echoed);
            echoed.clear();
            execute(line_, reply);
            line_.clear();
            if (mode_ != Command)
                return; // a dial or ATO: the rest of the chunk is not commands
        }
        if (!echoed.empty())
            reply(echoed);
        return;
    }
    }
}

void HayesModem::commandByte(char c, const Reply &) {
    if (c == '\n')
        return;
    if (c == '\b') {
        if (!line_.empty())
            line_.pop_back();
        return;
    }
    if (line_.size() < kMaxCommandLine)
        line_ += c;
}

// Runs the commands from left to right, each taking effect at once, with at most one result:
// "ATE0V0" is already answered in numeric form, "0" and a CR. An unknown letter ends the line with
// ERROR, but settings made before it stay changed.
void HayesModem::execute(const std::string &line, const Reply &reply) {
    commandLines_.push_back(line);
    if (commandLines_.size() > kMaxCommandLines)
        commandLines_.erase(commandLines_.begin());
    // A command starts at its "AT"; what comes before it (the rest of an escape sent while in
    // command mode, noise) is not looked at.
    std::size_t i = 0;
    while (i + 1 < line.size() && !(std::toupper(static_cast<unsigned char>(line[i])) == 'A' &&
                                    std::toupper(static_cast<unsigned char>(line[i + 1])) == 'T'))
        ++i;
    if (i + 1 >= line.size())
        return; // not a command: a modem ignores it
    i += 2;
    // Takes a single digit, or gives the fallback and stays put. "ATX12" thus sets level 1 and
    // then fails on the 2 as an unknown command.
    auto digit = [&](int fallback) {
        if (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            return line[i++] - '0';
        return fallback;
    };
    while (i < line.size()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
        switch (letter) {
        case ' ': break;
        case 'E': echo_ = digit(0) != 0; break;
        case 'V': verbose_ = digit(0) != 0; break;
        case 'Q': quiet_ = digit(0) != 0; break;
        case 'L':
        case 'M':
        case 'N': digit(0); break;
        case 'X': {
            const int level = digit(0);
            if (level > 4) {
                sendResult(ERROR, reply);
                return;
            }
            resultLevel_ = level;
            break;
        }
        case 'Z':
            // Z's own digit is taken here, so that the H case below does not see it and "ATZ1"
            // drops the carrier too.
            digit(0);
            resetSettings();
            [[fallthrough]];
        case 'H':
            if (digit(0) == 0)
                dropCarrier();
            break;
        case 'A':
            answer();
            return;
        case 'D': {
            std::string number;
            // The rest of the line belongs to the number, so no command can follow a dial. Letters
            // and punctuation are left out: "DT555-1234" gives "5551234".
            for (; i < line.size(); ++i) {
                const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
                if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#')
                    number += c;
            }
            lastDialled_ = number;
            mode_ = Dialing;
            dialDoneAt_ = clock_.elapsed() + dialDelayMs_;
            return;
        }
        case 'O':
            digit(0);
            if (!carrier_) {
                sendResult(NO_CARRIER, reply);
                return;
            }
            mode_ = Online;
            sendResult(ConnectCode(lineRate_), reply);
            return;
        case 'S':
            // A register command such as "S7=60" is accepted without effect; the scan stops at the
            // next letter, so more commands can follow.
            while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '=' ||
                                       line[i] == '?'))
                ++i;
            break;
        case '&':
            if (i < line.size())
                ++i;
            digit(0);
            break;
        default: sendResult(ERROR, reply); return;
        }
    }
    sendResult(OK, reply);
}

// Watches for the escape while passing the data on; the pluses reach the panels as well. With a
// guard of 1000 ms and the last byte at 5000, "+++" at 6200 counts to three, since only the first
// plus needs the gap, and onTick returns to command mode from 7200 on if nothing follows. In a
// chunk "x+++" the x has just set lastDataAt_ to now, so the pluses do not count.
void HayesModem::dataBytes(std::string_view bytes, const Reply &reply) {
    const qint64 now = clock_.elapsed();
    for (char c : bytes) {
        // "+++" counts only after a quiet guard time; any other byte starts the count again.
        if (c == '+' && (pluses_ > 0 || now - lastDataAt_ >= guardMs_)) {
            if (++pluses_ == 3)
                thirdPlusAt_ = now;
            else if (pluses_ > 3)
                pluses_ = 0;
        } else {
            pluses_ = 0;
        }
        lastDataAt_ = now;
    }
    const std::string passed = rateMatches() ? std::string(bytes) : garbled(bytes);
    panels_->onReceive(passed, [this, &reply](std::string_view answer) {
        if (mode_ == Online)
            reply(rateMatches() ? std::string(answer) : garbled(answer));
    });
}

void HayesModem::onTick(const Reply &reply) {
    const qint64 now = clock_.elapsed();
    // The request is used up even without a carrier, so it cannot cut off a later call.
    if (remoteHungUp_) {
        remoteHungUp_ = false;
        if (carrier_) {
            dropCarrier();
            mode_ = Command;
            sendResult(NO_CARRIER, reply);
        }
    }
    if (mode_ == Dialing && now >= dialDoneAt_)
        finishDial(reply);
    if (mode_ == Answering && now >= answerDoneAt_)
        finishAnswer(reply);
    if (ringsLeft_ > 0 && mode_ == Command && now >= nextRingAt_)
        ringOn(now, reply);
    // Another byte would have changed the count, so three pluses still standing mean the host
    // stayed silent for the guard time. The carrier is kept for ATO.
    if (mode_ == Online && pluses_ == 3 && now - thirdPlusAt_ >= guardMs_) {
        pluses_ = 0;
        mode_ = Command;
        sendResult(OK, reply);
    }
    if (mode_ == Online)
        panels_->onTick([this, &reply](std::string_view bytes) {
            reply(rateMatches() ? std::string(bytes) : garbled(bytes));
        });
}

void HayesModem::finishDial(const Reply &reply) {
    const auto set = dialResults_.find(lastDialled_);
    const int code = set != dialResults_.end() ? set->second : ConnectCode(connectRate_);
    if (!isConnect(code)) {
        mode_ = Command;
        sendResult(code, reply);
        return;
    }
    carrier_ = true;
    // Must be set before sendResult, which prints it. By default the code is 10 and the rate 2400;
    // a number set to 12 runs at 9600 whatever connectRate_ is.
    lineRate_ = rateOfCode(code) != 0 ? rateOfCode(code) : connectRate_;
    mode_ = Online;
    // Starts the guard time at the connect, so pluses sent right after it are plain data.
    lastDataAt_ = clock_.elapsed();
    sendResult(code, reply);
}

bool HayesModem::ring(int lineRate, int connectCode) {
    if (carrier_ || mode_ != Command || ringsLeft_ > 0)
        return false;
    callRate_ = lineRate;
    callCode_ = connectCode;
    callWaiting_ = true;
    ringsLeft_ = maxRings_;
    // Already due, so the first RING goes out on the next tick that finds the modem in command
    // mode.
    nextRingAt_ = clock_.elapsed();
    return true;
}

void HayesModem::ringOn(qint64 now, const Reply &reply) {
    ++ringsSent_;
    sendResult(2, reply);
    nextRingAt_ = now + ringIntervalMs_;
    if (--ringsLeft_ == 0)
        callWaiting_ = false; // the caller gave up
}

// When silent, the mode stays Command and a waiting call goes on ringing as if no ATA had come.
void HayesModem::answer() {
    if (answerSilently_)
        return;
    mode_ = Answering;
    answerDoneAt_ = clock_.elapsed() + answerDelayMs_;
}

void HayesModem::finishAnswer(const Reply &reply) {
    mode_ = Command;
    // The call is used up before the outcome is chosen, so the ringing also stops when the answer
    // is a bare OK.
    const bool call = callWaiting_;
    callWaiting_ = false;
    ringsLeft_ = 0;
    if (!call) {
        sendResult(NO_CARRIER, reply);
        return;
    }
    if (answerWithOk_) {
        sendResult(OK, reply);
        return;
    }
    ++callsAnswered_;
    carrier_ = true;
    // The rate comes from the call, not from its code: with code 1 the host reads a bare CONNECT
    // even on a 1200 line.
    lineRate_ = callRate_;
    mode_ = Online;
    lastDataAt_ = clock_.elapsed();
    sendResult(callCode_, reply);
    panels_->onCarrier(true);
}

// Does nothing without a carrier, so the panels hear of each loss once. Setting the mode is left
// to the caller.
void HayesModem::dropCarrier() {
    if (!carrier_)
        return;
    carrier_ = false;
    lineRate_ = 0;
    panels_->onCarrier(false);
}

// BUSY needs level 3 or 4 and NO DIALTONE level 2 or 4, otherwise they become 3; at level 0 a
// connect code such as 10 becomes 1.
int HayesModem::resultForLevel(int code) const {
    // Lower result-code levels fold the newer results into the older ones.
    if (isConnect(code) && resultLevel_ == 0)
        return CONNECT;
    if (code == BUSY && resultLevel_ < 3)
        return NO_CARRIER;
    if (code == NO_DIALTONE && (resultLevel_ < 2 || resultLevel_ == 3))
        return NO_CARRIER;
    return code;
}

// Results leave only through here, so dead_ and quiet_ silence them all. Code 10 at 2400 reads
// "CONNECT 2400" between CR LF pairs, or "10" and a CR when numeric.
void HayesModem::sendResult(int code, const Reply &reply) {
    if (dead_ || quiet_)
        return;
    const int shown = resultForLevel(code);
    if (verbose_)
        reply("\r\n" + ResultWords(shown, lineRate_) + "\r\n");
    else
        reply(std::to_string(shown) + "\r");
}

// Asks the probe afresh each time, so data becomes readable as soon as the host changes to the
// right rate.
bool HayesModem::rateMatches() const { return !rateProbe_ || rateProbe_() == lineRate_; }

std::string HayesModem::garbled(std::string_view bytes) const {
    // Bytes at the wrong rate arrive as framing errors: nothing of them survives intact.
    std::string noise(bytes);
    for (char &c : noise)
        c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    return noise;
}

} // namespace panelsim
