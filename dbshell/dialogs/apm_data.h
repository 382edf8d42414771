#pragma once
// APMData: the APM list's item, here with what the new-APM choice needs: the protocol code of
// the selected network, the model, the door count and whether the APM is an elevator panel.
// A word that names no model or protocol leaves its field as it was.
//
// The list also keeps here the transfer buffer it hands to an APM editor: the name (31 bytes
// with its terminator), then 16-bit flags (1 checked, 0 not) - four for the 4410 and 4420
// (Egress, Exit keypad, Anti-passback, Disabled: 39 bytes), five for the later models (Egress,
// Egress message, Exit keypad, Anti-passback, Disabled) followed by the Site Codes (21 bytes
// with the terminator: 62 bytes).
//
// The access bookkeeping keeps in it the panel of a floor group: the APM's and network's
// names (both empty while the panel is unknown), the model and the number of floor-schedule
// slots. A copy takes every field.
#include "dbshell/dialogs/list_items.h"

#include <cstddef>
#include <string>
#include <vector>

class APMData : public XItemData {
public:
    enum Flag { Egress, EgressMessage, ExitKeypad, AntiPassback, Disabled };
    static constexpr std::size_t kOldLayoutSize = 39, kNewLayoutSize = 62;
    static constexpr std::size_t kNameSize = 31, kSiteCodesSize = 21;

    // False, and nothing changed, for a word of code 0.
    bool SetProtocolCode(const char *word);
    // Forgets the protocol and model codes of an earlier choice.
    void ResetCodes() { protocolCode = model = 0; }

    // A new buffer of the model's layout (39 or 62 bytes), all zero.
    void NewBuffer(int modelCode);
    std::size_t BufferSize() const { return buffer_.size(); }
    const std::vector<char> &Buffer() const { return buffer_; }
    // Empty, false and nothing written while no buffer is allocated; a flag the layout lacks
    // (Egress message in 39 bytes) likewise.
    std::string Name() const;
    void SetName(const std::string &name);
    bool GetFlag(Flag flag) const;
    void SetFlag(Flag flag, bool on);
    std::string SiteCodes() const;
    void SetSiteCodes(const std::string &codes);

    // The APM names equal and the network names equal.
    bool SamePanel(const APMData &other) const { return apmName == other.apmName && networkName == other.networkName; }

    int protocolCode = 0;
    int model = 0;
    int doorCount = 0;
    bool elevator = false;
    std::string apmName, networkName;
    int floorScheduleCapacity = 0;

private:
    bool NewLayout() const { return buffer_.size() == kNewLayoutSize; }
    std::ptrdiff_t FlagOffset(Flag flag) const;
    std::string TextAt(std::size_t at, std::size_t size) const;
    void PutText(std::size_t at, std::size_t size, const std::string &text);

    std::vector<char> buffer_;
};

bool SetApmModelField(APMData &item, const char *word);
