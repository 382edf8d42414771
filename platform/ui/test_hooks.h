#pragma once
// Test helpers over the layer's hooks, for the tests of every subsystem.
#include "platform/ui/beep.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"

#include <deque>
#include <vector>

namespace orvessa::ui {

// While alive, answers every message box: the queued answers in order, then each box's
// default answer; records every box it saw.
class BoxRecorder {
public:
    BoxRecorder() {
        previous_ = setMessageBoxHook([this](const BoxRequest &r) {
            boxes.push_back(r);
            if (answers.empty())
                return defaultAnswer(r.style);
            const BoxAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~BoxRecorder() { setMessageBoxHook(std::move(previous_)); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    std::deque<BoxAnswer> answers;
    std::vector<BoxRequest> boxes;

private:
    BoxHook previous_;
};

// While alive, records every help request.
class HelpRecorder {
public:
    HelpRecorder() {
        previous_ = setHelpHook([this](const HelpRequest &r) { requests.push_back(r); });
    }
    ~HelpRecorder() { setHelpHook(std::move(previous_)); }
    HelpRecorder(const HelpRecorder &) = delete;
    HelpRecorder &operator=(const HelpRecorder &) = delete;

    std::vector<HelpRequest> requests;

private:
    HelpHook previous_;
};

// While alive, counts the beeps instead of sounding them.
class BeepCounter {
public:
    BeepCounter() {
        previous_ = setBeepHook([this] { ++beeps; });
    }
    ~BeepCounter() { setBeepHook(std::move(previous_)); }
    BeepCounter(const BeepCounter &) = delete;
    BeepCounter &operator=(const BeepCounter &) = delete;

    int beeps = 0;

private:
    BeepHook previous_;
};

} // namespace orvessa::ui
