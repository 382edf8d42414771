#pragma once
// What plays the panels behind a simulated line. A model sees the bytes the I/O server sends
// and answers through the reply function; the simulator puts its faults between the model and
// the line. Later models (modem dialogue, packet replies, event reports) plug in here.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace panelsim {

using Reply = std::function<void(std::string_view bytes)>;
// A line for the simulator's trace, such as what a model had to drop.
using Notice = std::function<void(const std::string &text)>;

class PanelModel {
public:
    virtual ~PanelModel() = default;
    virtual void onReceive(std::string_view bytes, const Reply &reply) = 0;
    // Called on the simulator's clock tick, for models that speak unasked.
    virtual void onTick(const Reply &reply) { (void)reply; }
    // Behind a modem: a call to the panels was connected (up) or has ended.
    virtual void onCarrier(bool up) { (void)up; }
    virtual void setNotice(Notice notice) { notice_ = std::move(notice); }

protected:
    void notice(const std::string &text) const {
        if (notice_)
            notice_(text);
    }

private:
    Notice notice_;
};

// Sends back every byte as it came.
class EchoModel : public PanelModel {
public:
    void onReceive(std::string_view bytes, const Reply &reply) override { reply(bytes); }
};

// Answers by rules: when the text received so far holds a rule's expected text, the rule's
// reply goes out and the text up to the end of the match is consumed. Rules are tried in
// order; the first that matches wins.
class ScriptModel : public PanelModel {
public:
    struct Rule {
        std::string expect;
        std::string reply;
    };
    // The text received and not yet consumed is kept to at most this much.
    static constexpr std::size_t kMaxPending = 4096;

    explicit ScriptModel(std::vector<Rule> rules) : rules_(std::move(rules)) {}
    void onReceive(std::string_view bytes, const Reply &reply) override;

    // Rules from a script text: one rule a line, "expected => reply", with the escapes \r \n
    // \t \s (a blank, kept at either end) \\ and \xHH on both sides; blank lines and lines
    // starting with # are skipped. A line that is not a rule gives an error naming it.
    static std::vector<Rule> Parse(std::string_view script, std::string *error);

private:
    std::vector<Rule> rules_;
    std::string pending_;
};

// The escapes of a script text turned into bytes.
std::string Unescape(std::string_view text);

} // namespace panelsim
