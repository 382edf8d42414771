#include "hardware/responses/test_event_service.h"

#include "common/dde/dde_server.h"

#include <cstdio>

namespace orvessa {

// The application owns the service; it is looked up there rather than remembered, so a new
// application (a test's next program run) gets a service of its own.
DDEItem *TestEventItem() {
    DDEApplication *app = DDEApplication::Current();
    if (!app)
        return nullptr;
    DDEService *service = app->FindService(dde::Name(kTestEventService));
    if (!service) {
        service = new DDEService(kTestEventService);
        auto *topic = new DDETopic(service, kTestEventTopic);
        new DDEItem(topic, kTestEventItem);
        if (!service->Register())
            std::fprintf(stderr, "orvessa: the DDE service \"%s\" could not be offered\n", kTestEventService);
    }
    DDETopic *topic = service->FindTopic(dde::Name(kTestEventTopic));
    return topic ? topic->FindItem(dde::Name(kTestEventItem)) : nullptr;
}

} // namespace orvessa
