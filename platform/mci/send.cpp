// Command strings and direct sends.
#include "platform/mci/command_parser.h"
#include "platform/mci/devices.h"

#include <QString>
#include <cstring>

namespace orvessa::mci {

namespace {

// openFromWords copies the parsed fields over an OpenParams byte for byte. The seven are the
// callback, the returned identifier, type, element, alias, style and parent, so a data item added
// to "open" in the layer's table needs a field at the same place in the struct.
static_assert(sizeof(OpenParams) == 7 * sizeof(Field), "the open block is the open command's fields");

std::string textOf(Field field) {
    const auto *text = reinterpret_cast<const char16_t *>(field);
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

// The high half picks the word and the low half is the plain value: 0x02140001 gives "true", while
// a resource not listed here gives the low half as a decimal number.
std::string resourceWord(std::uint32_t value) {
    switch (value >> 16) {
    case kResourceOverlay: return "overlay";
    case kResourceStopped: return "stopped";
    case kResourceFalse: return "false";
    case kResourceTrue: return "true";
    default: return std::to_string(value & 0xFFFF);
    }
}

// Reads the block after the driver has filled it in. The driver's result matters here only for its
// kResourceReturned bit, which says that an integer is to be shown as a word.
std::string answerText(const Command &command, const ParsedCommand &parsed, Field result) {
    if (command.returnField < 0)
        return {};
    const Field *value = &parsed.fields[static_cast<std::size_t>(command.returnField)];
    switch (command.returns) {
    case ItemType::Integer:
        if (static_cast<std::uint32_t>(result) & kResourceReturned)
            return resourceWord(static_cast<std::uint32_t>(*value));
        return std::to_string(*value);
    case ItemType::Rectangle:
        return std::to_string(value[0]) + " " + std::to_string(value[1]) + " " + std::to_string(value[2]) + " " +
               std::to_string(value[3]);
    case ItemType::String: {
        // The text ends at the first zero; if there is none, find gives npos and the whole buffer
        // is taken.
        const std::u16string &room = parsed.returnText;
        return QString::fromStdU16String(room.substr(0, room.find(u'\0'))).toStdString();
    }
    default: return {};
    }
}

int giveAnswer(const std::string &text, std::string *answer, std::size_t answerSize) {
    if (!answer)
        return 0;
    // The terminator counts too: a size of 4 takes "100" but refuses "1000". The length is in
    // UTF-8 bytes.
    if (text.size() + 1 > answerSize)
        return kErrorAnswerTooLong;
    *answer = text;
    return 0;
}

// Drops kResourceReturned, so 0x10000 counts as success.
int errorOf(Field result) { return static_cast<int>(result & 0xFFFF); }

// open <device> [items], or open <element> type <device> [items].
int openFromWords(std::span<const Word> words, std::string *answer, std::size_t answerSize, Field callback) {
    if (words.size() < 2)
        return kErrorMissingDevice;
    const Command *open = LayerState::get().layerTable().find("open");
    ParsedCommand parsed;
    if (const int error = parseItems(*open, words.subspan(2), answerSize, parsed))
        return error;
    OpenParams block{};
    std::memcpy(&block, parsed.fields.data(), sizeof block);
    block.callback = callback;
    // Kept in parsed so that the pointer placed in the block stays valid through openDevice.
    parsed.texts.push_back(QString::fromStdString(words[1].text).toStdU16String());
    const Field named = reinterpret_cast<Field>(parsed.texts.back().c_str());
    // The word after "open" is the device unless a type is given, and then it is the element:
    // "open overlay" sets type to overlay, while "open a.bmp type overlay" sets element to a.bmp.
    if (parsed.flags & kOpenType) {
        parsed.flags |= kOpenElement;
        block.element = named;
    } else {
        parsed.flags |= kOpenType;
        block.type = named;
    }
    const std::string alias = parsed.flags & kOpenAlias ? textOf(block.alias) : std::string();
    if (const int error = errorOf(openDevice(textOf(block.type), alias, parsed.flags, block)))
        return error;
    return giveAnswer(std::to_string(block.deviceId), answer, answerSize);
}

bool isDriverMessage(unsigned message) { return message >= kDriverLoad && message <= kDriverQueryConfigure; }

} // namespace

int sendString(std::string_view command, std::string *answer, std::size_t answerSize, Field callback) {
    // Held until return, so callbacks run after answer is filled; the scope inside sendCommand
    // only nests in this one.
    const CallScope call;
    if (answer)
        answer->clear();
    if (command.size() > kLongestCommand)
        return kErrorCommandTooLong;
    std::vector<Word> words;
    if (const int error = splitWords(command, words))
        return error;
    if (words.empty())
        return kErrorMissingCommand;
    const std::string verb = lowerCase(words[0].text);
    // Open branches off before the alias lookup, because its second word does not name an open
    // device.
    if (verb == "open")
        return openFromWords(words, answer, answerSize, callback);
    if (words.size() < 2)
        return kErrorMissingDevice;
    LayerState &layer = LayerState::get();
    const Device *device = layer.deviceByAlias(words[1].text);
    if (!device)
        return kErrorUnknownDevice;
    const Command *found = layer.commandFor(*device, verb);
    if (!found)
        return kErrorUnrecognizedCommand;
    ParsedCommand parsed;
    if (const int error = parseItems(*found, std::span<const Word>(words).subspan(2), answerSize, parsed))
        return error;
    // Field 0 of a block is the callback's place, whatever the command.
    parsed.fields[0] = callback;
    // Going through sendCommand lets a "close" string reach closeDevice instead of the driver's
    // entry directly.
    const Field result = sendCommand(device->id, found->message, parsed.flags, parsed.fields.data());
    if (const int error = errorOf(result))
        return error;
    return giveAnswer(answerText(*found, parsed, result), answer, answerSize);
}

// For an open, deviceId is ignored and the new identifier comes back in the block. Otherwise the
// driver's answer is returned whole, since answerText needs the bit above the error number.
Field sendCommand(unsigned deviceId, unsigned message, std::uint32_t flags, Field *block) {
    const CallScope call;
    if (message == kOpenCommand) {
        auto *open = reinterpret_cast<OpenParams *>(block);
        // The block is checked for null before its type is read.
        if (!open || !(flags & kOpenType) || !open->type)
            return kErrorMissingDevice;
        const std::string alias = flags & kOpenAlias ? textOf(open->alias) : std::string();
        return openDevice(textOf(open->type), alias, flags, *open);
    }
    // Messages 1 to 8 belong to the layer's own handling of drivers; a caller sending kDriverFree,
    // for one, would free a driver under its open devices.
    if (isDriverMessage(message))
        return kErrorDriverMessage;
    Device *device = LayerState::get().deviceById(deviceId);
    if (!device)
        return kErrorUnknownDevice;
    if (message == kCloseCommand)
        return closeDevice(deviceId, flags, block);
    // The flags travel as param1 and the block's address as param2.
    return callDriver(*device->module, device->driverId, message, flags, reinterpret_cast<Field>(block));
}

} // namespace orvessa::mci
