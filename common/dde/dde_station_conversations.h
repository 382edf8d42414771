#pragma once
// The operator station's conversations with the event items of the I/O server and of the
// test-event program. In the monitoring client they only acknowledge advise data; the
// commander station's build (see UseStationBuild) links them and passes event texts on.
#include "common/dde/dde_conversation.h"

#include <functional>
#include <string>

// Takes an event text that arrived by advise.
using EventTextReceiver = std::function<void(const std::string &text)>;

class EvEventConv : public DDEConversation {
public:
    static constexpr std::size_t kMaxEventText = 255;
    static constexpr int kNoEventLinkString = 3000;

    // Keeps the receiver program-wide.
    explicit EvEventConv(EventTextReceiver receiver);
    // The I/O server's service, or another that offers the same topic.
    explicit EvEventConv(const char *service = "IOServer");

    // Commander station: connects to the service's "Event" topic and starts a hot link on
    // "Exception"; when the link cannot be started, says so and disconnects. Linking again
    // (when the server announces it has started) does the same.
    bool Link();
    bool IsLinked() const { return linked_; }

    void OnAdviseData(DDETransaction &t) override;
    // The hot-link request's answer: a refusal says so and disconnects (the flag stays set,
    // so the link waits for the server's next "Started" request).
    void OnTransactionComplete(DDETransaction &t) override;

    static void SetReceiver(EventTextReceiver receiver);

protected:
    // The advise data as text: at most kMaxEventText characters, up to its terminating zero.
    static std::string AdviseText(const DDETransaction &t);
    static void Deliver(const std::string &text);

private:
    void RefuseLink();

    std::string service_;
    bool linked_ = false;
    std::uint32_t adviseTransaction_ = 0;
};

class EvTestEventConv : public EvEventConv {
public:
    // Keeps the receiver program-wide, as EvEventConv's first form does.
    // Link() makes the same link with the test-event program's "TestEvent" service.
    explicit EvTestEventConv(EventTextReceiver receiver);

    void OnAdviseData(DDETransaction &t) override;
};

class EvQuestConv : public DDEConversation {
public:
    EvQuestConv() : DDEConversation(orvessa::dde::kFormatText) {}
};
