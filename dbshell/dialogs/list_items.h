#pragma once
// The items the network and APM lists keep, one per listed network or APM. XItemData is what
// every item answers (its key, name and column texts, its row and transfer buffer made and
// freed on demand); NetworkData is a network of table "network".
#include "common/nstring.h"

#include <array>
#include <cstddef>
#include <memory>

class pxNetworkRecord;

class XItemData {
public:
    virtual ~XItemData() = default;
    // false: the row into the transfer buffer; true: defaults into the row.
    virtual int Store(bool defaults);
    virtual nstring &GetKey(nstring &out) const;
    virtual int ColumnCount() const;
    virtual nstring &GetColumnText(nstring &out, int column) const;
    virtual nstring &GetName(nstring &out) const;
    // The row and the transfer buffer.
    virtual int Allocate();
    virtual int Release();
};

// Two items are equal when every column of the first reads the same in both; an item without
// columns equals every item.
bool ItemDataEqual(const XItemData &a, const XItemData &b);

class NetworkData : public XItemData {
public:
    // The connection types by the row's Type: "Dialup" 1, "Direct" 2, anything else 0.
    static constexpr int kDialup = 1, kDirect = 2;
    // The network editor's transfer buffer: Name, Description, Site Code, Phone Number, each
    // with its terminator, at these offsets.
    static constexpr std::size_t kTransferSize = 314;
    static constexpr std::size_t kNameAt = 0, kNameSize = 31;
    static constexpr std::size_t kDescriptionAt = 31, kDescriptionSize = 251;
    static constexpr std::size_t kSiteCodeAt = 282, kSiteCodeSize = 11;
    static constexpr std::size_t kPhoneNumberAt = 293, kPhoneNumberSize = 21;
    using TransferBuffer = std::array<char, kTransferSize>;

    explicit NetworkData(const pxNetworkRecord &row);
    // A network about to be added: no name yet.
    explicit NetworkData(int typeCode);
    ~NetworkData() override;

    // Needs Allocate; does nothing without it.
    int Store(bool defaults) override;
    nstring &GetKey(nstring &out) const override;
    int ColumnCount() const override { return 1; }
    nstring &GetColumnText(nstring &out, int column) const override;
    nstring &GetName(nstring &out) const override;
    int Allocate() override;
    int Release() override;

    int TypeCode() const { return typeCode_; }
    // Null until Allocate.
    pxNetworkRecord *Row() const { return row_.get(); }
    TransferBuffer *Buffer() const { return buffer_.get(); }

private:
    nstring name_;
    std::unique_ptr<pxNetworkRecord> row_;
    std::unique_ptr<TransferBuffer> buffer_;
    int typeCode_ = 0;
};
