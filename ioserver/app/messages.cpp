/*
 * Registers one Qt event type per message class, on first use, so handlers can tell them apart.
 */
#include "ioserver/app/messages.h"

namespace orvessa {

QEvent::Type ServerMessage::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type PortTickEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace orvessa
