/*
 * Describes a service to its clients through four items, each answering in the format the request
 * names.
 */
#include "common/dde/dde_system_topic.h"

TSystemTopic::TSystemTopic(DDEService *service) : DDETopic(service, "System") {
    new DDETopicsItem(this);
    new DDEItemsItem(this);
    new DDEFormatsItem(this);
    new DDEHelpItem(this);
}

void DDETopicsItem::OnRequest(DDETransaction &t) {
    std::string names;
    if (DDEService *service = Topic()->Service()) {
        for (const DDETopic *topic : service->Topics()) {
            // A name of 25 characters is cut to its first 19; a service with topics "System" and
            // "Operator" answers "System\tOperator\t".
            names += topic->NameHandle().text().substr(0, kTopicNameLimit);
            names += '\t';
        }
    }
    AnswerText(t, names.c_str(), t.format);
}

// Fixed text: an item added to TSystemTopic must be added here too.
void DDEItemsItem::OnRequest(DDETransaction &t) { AnswerText(t, "Topics\tSysItems\tFormats\tHelp", t.format); }

void DDEFormatsItem::OnRequest(DDETransaction &t) { AnswerText(t, "TEXT", t.format); }

void DDEHelpItem::OnRequest(DDETransaction &t) { AnswerText(t, "No Help Available At This Time", t.format); }
