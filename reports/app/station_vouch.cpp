/*
 * Asks the running operator stations over DDE who is logged on and compares each answer with the
 * given id. It connects to every server of the topic, puts the question to one after another until
 * an answer matches, and then drops the whole list.
 */
#include "reports/app/station_vouch.h"

#include "common/dde/dde_application.h"
#include "common/names.h"

#include <cstdio>
#include <cstring>

namespace orvessa::reports {

namespace {

namespace dde = orvessa::dde;

// The item's text up to its terminating zero.
std::string AnswerText(const dde::TransactionResult &result) {
    if (!result.ok || !result.data)
        return {};
    const std::string &bytes = result.data->bytes;
    // Zero bytes after the text would make the comparison with the user id fail, so "ann" followed
    // by two zeros is cut to "ann".
    return bytes.substr(0, std::strlen(bytes.c_str()));
}

} // namespace

bool StationVouchesFor(const std::string &userId, int timeoutMs) {
    DDEApplication *app = DDEApplication::Current();
    dde::Instance *instance = app ? app->DdeInstance() : nullptr;
    // An empty id must be refused here, because a failed request also yields an empty text and
    // would match it.
    if (userId.empty() || !instance)
        return false;
    const dde::ListHandle list = instance->connectList(dde::Name(ProgramTable[PT_DdeCommander]), dde::Name("Operator"));
    bool vouched = false;
    // A handle of 0 starts the walk and also ends it. The timeout applies to each request, so two
    // silent stations can take 10 seconds at the default.
    for (auto c = list == 0 ? 0 : instance->nextServer(list, 0); c != 0 && !vouched; c = instance->nextServer(list, c)) {
        const auto answer = instance->transact(c, dde::xtyp::kRequest, dde::Name("UserId"), dde::kFormatText,
                                               std::nullopt, timeoutMs);
        vouched = AnswerText(answer) == userId;
    }
    if (list != 0)
        instance->disconnectList(list);
    if (!vouched)
        std::fprintf(stderr, "kindrel: no operator station vouches for \"%s\"\n", userId.c_str());
    return vouched;
}

} // namespace orvessa::reports
