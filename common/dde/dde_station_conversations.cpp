/*
 * Links a conversation to a server's event item and passes the arriving texts to a receiver.
 * Link() connects, asks for the advise and remembers the transaction's number;
 * OnTransactionComplete() later matches the answer to it, and OnAdviseData() filters what comes
 * in. The receiver is shared by all these conversations, so the one set last gets every text.
 */
#include "common/dde/dde_station_conversations.h"

#include "common/dde/dde_stations.h"
#include "platform/resources/resources.h"

#include <array>

namespace dde = orvessa::dde;

namespace {

EventTextReceiver eventReceiver;

const std::array<orvessa::res::StringEntry, 1> kConversationStrings{{
    {EvEventConv::kNoEventLinkString, "No event link established"},
}};

// The program's own table, registered first, keeps its text for the number.
std::string NoEventLinkText() {
    // The static's initializer registers the table once, at the first call; the comma expression
    // only supplies its value.
    static const bool registered = (orvessa::res::registerStrings(kConversationStrings), true);
    (void)registered;
    return orvessa::res::loadString(EvEventConv::kNoEventLinkString);
}

} // namespace

EvEventConv::EvEventConv(EventTextReceiver receiver) : service_("IOServer") { SetReceiver(std::move(receiver)); }

EvEventConv::EvEventConv(const char *service) : service_(service ? service : "IOServer") {}

void EvEventConv::SetReceiver(EventTextReceiver receiver) { eventReceiver = std::move(receiver); }

bool EvEventConv::Link() {
    // Connect is refused while the old conversation stands; the advise then renews its link.
    // A service that is not there is no fault: the caller tries again later, without a box.
    if (!Connect(service_.c_str(), "Event") && !IsConnected()) {
        linked_ = false;
        return false;
    }
    // True here means that the request went out; a refusal can still arrive in
    // OnTransactionComplete().
    linked_ = Advise("Exception", true, false);
    adviseTransaction_ = linked_ ? TransactionResult() : 0;
    if (!linked_)
        RefuseLink();
    return linked_;
}

void EvEventConv::RefuseLink() {
    const DDEApplication *app = DDEApplication::Current();
    DDEApplication::ShowMessage(app ? app->AppName() : std::string(), NoEventLinkText());
    DisconnectAll();
}

void EvEventConv::OnTransactionComplete(DDETransaction &t) {
    // Zero means that no answer is awaited, so it is tested first: a completion numbered 0 must
    // not match.
    if (adviseTransaction_ == 0 || t.data1 != adviseTransaction_)
        return;
    // Cleared before RefuseLink() shows its message, so the same number is not handled twice.
    adviseTransaction_ = 0;
    if (t.data2 == 0)
        RefuseLink();
}

std::string EvEventConv::AdviseText(const DDETransaction &t) {
    if (!t.data)
        return {};
    const std::string &bytes = t.data->bytes;
    // Of 600 bytes 255 are taken, of 40 all 40, so the read stays within the data.
    return nstring(bytes.data(), std::min(bytes.size(), kMaxEventText)).Text();
}

void EvEventConv::Deliver(const std::string &text) {
    if (eventReceiver)
        eventReceiver(text);
}

void EvEventConv::OnAdviseData(DDETransaction &t) {
    if (CurrentStationBuild() == StationBuild::Commander) {
        const std::string text = AdviseText(t);
        if (text.find('\r') != std::string::npos || text == "_TEST_")
            Deliver(text);
    }
    // Acknowledged in either build, also when the text was filtered out.
    t.result = dde::kAck;
}

EvTestEventConv::EvTestEventConv(EventTextReceiver receiver) : EvEventConv("TestEvent") {
    SetReceiver(std::move(receiver));
}

void EvTestEventConv::OnAdviseData(DDETransaction &t) {
    if (CurrentStationBuild() == StationBuild::Commander) {
        const std::string text = AdviseText(t);
        if (text.find('\r') != std::string::npos)
            Deliver(text);
    }
    t.result = dde::kAck;
}
