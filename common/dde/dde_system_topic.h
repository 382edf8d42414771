#pragma once
// The "System" topic every service of the suite offers: what topics the service has, which
// system items there are, the formats it speaks and a help sentence. Answers are computed at
// each request.
#include "common/dde/dde_server.h"

class TSystemTopic : public DDETopic {
public:
    explicit TSystemTopic(DDEService *service);
};

// Each topic name of the service followed by a tab, in the service's order; a name is read
// back as at most kTopicNameLimit characters.
class DDETopicsItem : public DDEItem {
public:
    static constexpr std::size_t kTopicNameLimit = 19;
    explicit DDETopicsItem(DDETopic *topic) : DDEItem(topic, "Topics") {}
    void OnRequest(DDETransaction &t) override;
};

class DDEItemsItem : public DDEItem {
public:
    explicit DDEItemsItem(DDETopic *topic) : DDEItem(topic, "SysItems") {}
    void OnRequest(DDETransaction &t) override;
};

class DDEFormatsItem : public DDEItem {
public:
    explicit DDEFormatsItem(DDETopic *topic) : DDEItem(topic, "Formats") {}
    void OnRequest(DDETransaction &t) override;
};

class DDEHelpItem : public DDEItem {
public:
    explicit DDEHelpItem(DDETopic *topic) : DDEItem(topic, "Help") {}
    void OnRequest(DDETransaction &t) override;
};
