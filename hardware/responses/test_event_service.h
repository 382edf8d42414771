#pragma once
// The hardware-setup program's "TestEvent" service (topic "Event", item "Exception"), on which
// made-up events go to the operator stations, which keep a hot link on the item. One for the
// whole program run: made and registered when first needed, kept until the program's DDE
// application ends, so a station's link outlives any dialog that needed it.
class DDEItem;

namespace orvessa {

inline constexpr const char *kTestEventService = "TestEvent";
inline constexpr const char *kTestEventTopic = "Event";
inline constexpr const char *kTestEventItem = "Exception";

// The item, made with its service and topic when the program has none; nullptr without a DDE
// application.
DDEItem *TestEventItem();

} // namespace orvessa
