/*
 * Connects DDE conversations to the Designer. The service creates its topics and registers itself;
 * DatabaseTopic then passes executes and requests on and turns the designer's answers into DDE
 * results. No command is interpreted here.
 */
#include "tools/badgedesigner/designer/dde_service.h"

#include "common/dde/dde_system_topic.h"
#include "tools/badgedesigner/designer/designer.h"
#include "tools/badgedesigner/designer/trace.h"

#include <cstring>

namespace badgedesigner {

namespace dde = orvessa::dde;

CresmarkService::CresmarkService(Designer &designer, Trace *conversations)
    : DDEService(kServiceName), conversations_(conversations) {
    // Both topics are attached before Register(), so they exist by the time the service can be
    // reached.
    new TSystemTopic(this);
    new DatabaseTopic(this, designer);
    registered_ = Register();
}

void CresmarkService::OnConnectConfirm(DDETransaction &t) {
    DDEService::OnConnectConfirm(t);
    if (conversations_)
        conversations_->line("conversation " + std::to_string(t.conversation) + " opened");
}

void CresmarkService::OnDisconnect(DDETransaction &t) {
    DDEService::OnDisconnect(t);
    if (conversations_)
        conversations_->line("conversation " + std::to_string(t.conversation) + " closed");
}

DatabaseTopic::DatabaseTopic(DDEService *service, Designer &designer)
    : DDETopic(service, CresmarkService::kTopicName), designer_(designer) {}

void DatabaseTopic::Dispatch(DDETransaction &t) {
    if (t.type != dde::xtyp::kRequest) {
        DDETopic::Dispatch(t);
        return;
    }
    // Without an answer resultData is left as it came in. With one, a terminating zero is added,
    // as text data in DDE carries it: "true" goes out as five bytes.
    if (const std::optional<std::string> answer = designer_.request(t.name2.text())) {
        std::string bytes = *answer;
        bytes.push_back('\0');
        t.resultData = dde::Data{std::move(bytes), dde::kFormatText};
    }
}

void DatabaseTopic::Execute(DDETransaction &t) {
    std::string_view text;
    if (t.data) {
        const std::string &bytes = t.data->bytes;
        // The search for the zero stops at the size of the data, so a text without one is taken
        // whole. An execute without data reaches the designer as an empty text, which it refuses
        // and traces.
        text = std::string_view(bytes.data(), strnlen(bytes.data(), bytes.size()));
    }
    t.result = designer_.execute(text) ? 1 : 0;
}

} // namespace badgedesigner
