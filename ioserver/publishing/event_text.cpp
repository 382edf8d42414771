/*
 * Builds the text of one event from seven fields in a fixed order with a separator between
 * neighbours, the text fields passing through EventField first.
 */
#include "ioserver/publishing/event_text.h"

#include "ioserver/publishing/services.h"

namespace orvessa {

// One character replaces one, so the length stays and the seven fields still split at six
// separators.
std::string EventField(std::string text) {
    for (char &c : text)
        if (c == kEventFieldSeparator || c == '\0')
            c = ' ';
    return text;
}

std::string EventText(const std::string &source, const NMessage &message, const std::string &network,
                      const std::string &apm, const std::string &point) {
    const std::string fields[] = {
        EventField(source.empty() ? kDefaultEventSource : source),
        EventField(ObjectPath(network, apm, point)),
        std::to_string(message.code & kEventCodeMask),
        std::to_string(message.time),
        std::to_string(message.number),
        EventField(message.secondText),
        EventField(message.text),
    };
    std::size_t size = std::size(fields);
    for (const std::string &field : fields)
        size += field.size();
    std::string text;
    text.reserve(size);
    for (const std::string &field : fields) {
        // Comparing addresses finds the first field; the loop needs its reference, as a copy has
        // another address.
        if (&field != &fields[0])
            text += kEventFieldSeparator;
        text += field;
    }
    return text;
}

} // namespace orvessa
