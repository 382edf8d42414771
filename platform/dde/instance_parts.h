#pragma once
// The records an Instance keeps; shared by its three source files only.
#include "platform/dde/channel.h"
#include "platform/dde/instance.h"

#include <QLocalServer>
#include <deque>
#include <map>
#include <memory>

namespace orvessa::dde {

// A client's wish to hear of an item's changes, held by the server side of a conversation.
struct Instance::AdviseLink {
    Name item;
    unsigned format = kFormatText;
    bool noData = false;      // warm: a notice without the value
    bool ackRequired = false; // the next update waits for the client's acknowledgement
    bool awaitingAck = false;
    std::uint32_t sequence = 0;
    std::deque<wire::Frame> backlog; // updates held back until the client acknowledges
    std::size_t backlogBytes = 0;
};

// A client transaction (or connect) waiting for its answer.
struct Instance::Pending {
    std::uint32_t sequence = 0;
    unsigned type = 0;
    Name item;
    unsigned format = 0;
    bool async = false;
    std::uint32_t transactionId = 0;
    bool done = false;
    std::optional<wire::Frame> reply; // absent when the conversation ended first
};

struct Instance::InboxEvent {
    enum class Kind { Frame, Closed, Completion } kind = Kind::Frame;
    wire::Frame frame;
    std::shared_ptr<Pending> completed;
};

struct Instance::Conversation {
    ConversationHandle handle = 0;
    bool client = false;
    Name service;
    Name topic;
    Channel *channel = nullptr; // child of the instance; deleted later when the conversation goes
    std::string partnerToken;   // the other side's instance
    std::filesystem::path endpoint; // client: the server's socket

    bool connected = false; // the connect was accepted
    bool ended = false;     // the channel is gone
    bool retired = false;   // to be dropped once its running handler returns
    bool inCallback = false;
    bool drainScheduled = false;
    std::deque<InboxEvent> inbox;

    std::uint32_t nextSequence = 0;
    std::map<std::uint32_t, std::shared_ptr<Pending>> pending; // client
    std::vector<AdviseLink> links;                               // server
};

struct Instance::ConversationList {
    ListHandle handle = 0;
    Name service;
    Name topic;
    std::vector<ConversationHandle> members;
};

struct Instance::Registration {
    Name service;
    QLocalServer *server = nullptr; // child of the instance
    std::filesystem::path path;
};

// Handles of conversations and lists are unique within the process.
ConversationHandle newConversationHandle();
ListHandle newListHandle();

} // namespace orvessa::dde
