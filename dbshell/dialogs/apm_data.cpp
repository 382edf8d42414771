/*
 * Keeps an APM's name, flags and site codes as fixed-offset fields in one zeroed byte buffer,
 * whose size alone tells the layout. NewBuffer must run first: it picks the size from the model,
 * and until then the accessors read empty or false and write nothing. Flags go through FlagOffset,
 * texts through TextAt and PutText, which check that the field fits the buffer.
 */
#include "dbshell/dialogs/apm_data.h"

#include "dbshell/zones/apm_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool APMData::SetProtocolCode(const char *word) {
    const int code = ApmProtocolCode(word);
    if (code == 0)
        return false;
    protocolCode = code;
    return true;
}

bool SetApmModelField(APMData &item, const char *word) {
    const int code = ApmModelCode(word);
    if (code == 0)
        return false;
    item.model = code;
    return true;
}

void APMData::NewBuffer(int modelCode) {
    const bool old = modelCode == kModel4410 || modelCode == kModel4420;
    buffer_.assign(old ? kOldLayoutSize : kNewLayoutSize, '\0');
}

// Byte offset of a flag, or -1 when the buffer has no place for it. ExitKeypad (2) is at 31 + 2 *
// 2 = 35 in the new layout, but at 31 + 2 * 1 = 33 in the old.
std::ptrdiff_t APMData::FlagOffset(Flag flag) const {
    if (buffer_.empty() || (flag == EgressMessage && !NewLayout()))
        return -1;
    int slot = static_cast<int>(flag);
    if (!NewLayout() && flag > EgressMessage)
        --slot; // the old layout has no Egress message
    return static_cast<std::ptrdiff_t>(kNameSize) + 2 * slot;
}

std::string APMData::TextAt(std::size_t at, std::size_t size) const {
    if (buffer_.size() < at + size)
        return {};
    const char *start = buffer_.data() + at;
    return std::string(start, std::find(start, start + size - 1, '\0'));
}

void APMData::PutText(std::size_t at, std::size_t size, const std::string &text) {
    if (buffer_.size() < at + size)
        return;
    // Clearing the whole field first leaves no tail of a longer old text and guarantees the
    // terminator, since at most size - 1 characters are copied.
    std::memset(buffer_.data() + at, 0, size);
    std::memcpy(buffer_.data() + at, text.data(), std::min(text.size(), size - 1));
}

std::string APMData::Name() const { return TextAt(0, kNameSize); }
void APMData::SetName(const std::string &name) { PutText(0, kNameSize, name); }

bool APMData::GetFlag(Flag flag) const {
    const std::ptrdiff_t at = FlagOffset(flag);
    if (at < 0)
        return false;
    std::uint16_t value;
    // Flags start at odd offsets (31, 33, ...), so they are copied rather than read through a
    // 16-bit pointer.
    std::memcpy(&value, buffer_.data() + at, sizeof value);
    return value != 0;
}

void APMData::SetFlag(Flag flag, bool on) {
    const std::ptrdiff_t at = FlagOffset(flag);
    if (at < 0)
        return;
    const std::uint16_t value = on ? 1 : 0;
    std::memcpy(buffer_.data() + at, &value, sizeof value);
}

std::string APMData::SiteCodes() const { return NewLayout() ? TextAt(kNameSize + 10, kSiteCodesSize) : std::string(); }
void APMData::SetSiteCodes(const std::string &codes) {
    if (NewLayout())
        PutText(kNameSize + 10, kSiteCodesSize, codes);
}
