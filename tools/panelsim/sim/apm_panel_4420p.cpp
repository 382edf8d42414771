// What a 4420p panel keeps beyond the 4420e: three-digit output and input commands, a point
// schedule per input and output number, shunts, supervision, modules, panic times, keypad,
// door timing, text and lock, the network password and restarts; how it answers its state
// queries; and its numbered events, the last of which it keeps for the host to ask again.
#include "tools/panelsim/sim/apm_panel.h"

#include "tools/panelsim/sim/packet_panel.h"
#include "tools/panelsim/sim/panel_text.h"

#include <algorithm>
#include <cstdio>

namespace panelsim {

namespace {

using namespace text;

constexpr int kMaxPulse = 120;
constexpr int kMaxNumber = 99;

bool isZoneLetters(const std::string &letters) {
    for (char c : letters)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

// "nnn" from 1 to 99; 0 otherwise.
int threeDigitNumber(const std::string &text) {
    if (text.size() != 3 || !allDigits(text))
        return 0;
    const int n = number(text);
    return n >= 1 && n <= kMaxNumber ? n : 0;
}

// "nn,nn": two two-digit numbers.
bool isTwoPairs(const std::string &text) {
    return text.size() == 5 && text[2] == ',' && allDigits(text.substr(0, 2)) && allDigits(text.substr(3));
}

std::string number5(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", n);
    return text;
}

} // namespace

void ApmPanel::setPointFailed(char kind, int number, bool failed) {
    if (failed)
        failedPoints_.insert({kind, number});
    else
        failedPoints_.erase({kind, number});
}

std::optional<std::string> ApmPanel::answer4420p(const std::string &line) {
    if (line.size() > 5 && line.substr(5) == "Q;#")
        return bufferReport();
    // "O nn-Q;nnn:S" and "I nn-Q;nnn:S"
    if (line.size() != 12 || (line[0] != 'O' && line[0] != 'I') || line.compare(4, 3, "-Q;") != 0 ||
        line.compare(10, 2, ":S") != 0)
        return std::nullopt;
    const int n = threeDigitNumber(line.substr(7, 3));
    if (n == 0)
        return " ?";
    ++queriesAnswered_;
    if (failedPoints_.count({line[0], n}))
        return " ~";
    bool on = false;
    if (line[0] == 'O') {
        const auto output = outputs_.find(n);
        on = output != outputs_.end() && output->second == "on";
    } else {
        const auto input = inputAlarms_.find(n);
        on = input != inputAlarms_.end() && input->second;
    }
    return on ? " N" : " F";
}

bool ApmPanel::take4420p(char letter, const std::string &body) {
    switch (letter) {
    case 'O': return takeOutput4420p(body);
    case 'I': return takeInput4420p(body);
    case 'X':
        if (body != "W" && body != "C")
            return false;
        restarts_ += body;
        return true;
    case 'A': return takeDoor4420p(body);
    case 'M':
        // "I;2:<output modules>,3:<input modules>"
        if (!body.starts_with("I;2:") || body.find(",3:") == std::string::npos)
            return false;
        modules_ = body.substr(2);
        return true;
    case 'K': return takeKeypad4420p(body);
    case 'G': return takePassword(body);
    case 'B': return takeEvents(body);
    default: return false;
    }
}

bool ApmPanel::takeOutput4420p(const std::string &body) {
    // "P;n:sss", "N;nnn", "F;nnn", "T;nnn:<letters>"
    if (body.starts_with("T;"))
        return takePointSchedule('O', body.substr(2));
    if (body.starts_with("P;")) {
        const std::size_t colon = body.find(':');
        if (colon == std::string::npos || !allDigits(body.substr(2, colon - 2)) || body.size() != colon + 4 ||
            !allDigits(body.substr(colon + 1)))
            return false;
        const int output = number(body.substr(2, colon - 2)), seconds = number(body.substr(colon + 1));
        if (output < 1 || output > kMaxNumber || seconds < 1 || seconds > kMaxPulse)
            return false;
        outputs_[output] = "pulse " + std::to_string(seconds);
        return true;
    }
    if ((!body.starts_with("N;") && !body.starts_with("F;")) || threeDigitNumber(body.substr(2)) == 0)
        return false;
    outputs_[threeDigitNumber(body.substr(2))] = body[0] == 'N' ? "on" : "off";
    return true;
}

bool ApmPanel::takeInput4420p(const std::string &body) {
    // "X;nnn", "C;nnn", "T;nnn:<letters>", "V;1:S" ...
    if (body.starts_with("T;"))
        return takePointSchedule('I', body.substr(2));
    if (body.size() == 5 && body.starts_with("V;") && (body[2] == '1' || body[2] == '2') && body[3] == ':' &&
        (body[4] == 'S' || body[4] == 'U')) {
        supervision_[body[2] - '0'] = body[4];
        return true;
    }
    if ((!body.starts_with("X;") && !body.starts_with("C;")) || threeDigitNumber(body.substr(2)) == 0)
        return false;
    if (body[0] == 'X')
        shunted_.insert(threeDigitNumber(body.substr(2)));
    else
        shunted_.erase(threeDigitNumber(body.substr(2)));
    return true;
}

bool ApmPanel::takePointSchedule(char kind, const std::string &body) {
    // "nnn:<letters>"
    if (body.size() < 4 || body[3] != ':' || threeDigitNumber(body.substr(0, 3)) == 0 ||
        !isZoneLetters(body.substr(4)))
        return false;
    pointSchedules_[{kind, threeDigitNumber(body.substr(0, 3))}] = body.substr(4);
    return true;
}

bool ApmPanel::takeDoor4420p(const std::string &body) {
    // "A;nn,nn" timing, "S;<text>", "L;1" or "L;0", "P;nn,nn" panic times
    if (body.starts_with("A;") && isTwoPairs(body.substr(2))) {
        doorTimes_ = body.substr(2);
        return true;
    }
    if (body.starts_with("P;") && isPanicTimes(body.substr(2))) {
        panic_ = body.substr(2);
        return true;
    }
    if (body.starts_with("S;")) {
        doorText_ = body.substr(2);
        return true;
    }
    if (body == "L;1" || body == "L;0") {
        doorLocked_ = body == "L;1";
        return true;
    }
    return false;
}

bool ApmPanel::isPanicTimes(const std::string &text) const {
    // "nn,nn"; a 4420k's are sent as stored, each of two or three digits ("05,120").
    if (!is4420k())
        return isTwoPairs(text);
    const std::vector<std::string> times = split(text, ',');
    return times.size() == 2 && std::all_of(times.begin(), times.end(), [](const std::string &time) {
               return (time.size() == 2 || time.size() == 3) && allDigits(time);
           });
}

bool ApmPanel::takeKeypad4420p(const std::string &body) {
    // "E;N" or "E;F", "T;<letters>", "I;<index>", and the keypad-only digits of a 4420
    if (body == "E;N" || body == "E;F") {
        keypadEnabled_ = body == "E;N";
        return true;
    }
    if (body.starts_with("T;") && isZoneLetters(body.substr(2))) {
        keypadSchedule_ = body.substr(2);
        return true;
    }
    if (body.starts_with("I;") && body.size() > 2) {
        keypadIndex_ = body.substr(2);
        return true;
    }
    if (!allDigits(body) || number(body) < 3 || number(body) > 16)
        return false;
    keypadDigits_ = number(body);
    return true;
}

bool ApmPanel::takePassword(const std::string &body) {
    // "L:<password>" logs in; "S:<password>,<password>" sets it, "S:" clears it
    if (body.starts_with("L:"))
        return true;
    if (!body.starts_with("S:"))
        return false;
    const std::string both = body.substr(2);
    if (both.empty()) {
        networkPassword_ = "";
        return true;
    }
    const std::size_t comma = both.find(',');
    if (comma == std::string::npos || both.substr(0, comma) != both.substr(comma + 1))
        return false;
    networkPassword_ = both.substr(0, comma);
    return true;
}

bool ApmPanel::takeEvents(const std::string &body) {
    // "#;N" starts the numbering over; "R;#a-b", "R;#a-" and "F" are the host's replay requests
    if (body == "#;N") {
        setNextEventNumber(1);
        ring_.clear();
        return true;
    }
    if (body == "F")
        return true;
    if (!body.starts_with("R;#") || body.size() < 9 || !allDigits(body.substr(3, 5)) || body[8] != '-')
        return false;
    return body.size() == 9 || (body.size() == 14 && allDigits(body.substr(9)));
}

void ApmPanel::setNextEventNumber(int n) {
    numbering_ = true;
    nextNumber_ = n % kEventNumbers;
}

std::string ApmPanel::numberEvent(const std::string &body) {
    const int n = nextNumber_;
    nextNumber_ = (nextNumber_ + 1) % kEventNumbers;
    std::string line = PacketPanel::WithChecksum(body + " ", static_cast<unsigned>(n));
    ring_.push_back({n, line});
    while (ring_.size() > ringSize_)
        ring_.pop_front();
    return line;
}

std::vector<std::string> ApmPanel::keptFrom(int from, std::optional<int> to) const {
    // Kept lines are in the order they were numbered: from the first numbered `from` on, up to
    // the one numbered `to` (or the newest).
    std::vector<std::string> lines;
    // A first number no longer kept: the replay starts at the oldest one.
    bool inside = std::none_of(ring_.begin(), ring_.end(), [&](const NumberedEvent &e) { return e.number == from; });
    for (const NumberedEvent &event : ring_) {
        inside = inside || event.number == from;
        if (!inside)
            continue;
        lines.push_back(event.line);
        if (to && event.number == *to)
            break;
    }
    return lines;
}

std::string ApmPanel::bufferReport() const {
    if (ring_.empty())
        return " 00000 00000 00000";
    return " " + number5(ring_.front().number) + " " + number5(ring_[ring_.size() / 2].number) + " " +
           number5(ring_.back().number);
}

} // namespace panelsim
