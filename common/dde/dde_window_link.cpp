/*
 * Registers the Qt event type for DDE text messages once.
 */
#include "common/dde/dde_window_link.h"

QEvent::Type DDETextMessage::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
