#pragma once
// The logon box's view of the real operator table.
#include "custlib/logon_dialog.h"

class pxOperator;

namespace orvessa {

class OperatorTableAccounts : public OperatorAccounts {
public:
    explicit OperatorTableAccounts(pxOperator &table) : table_(table) {}

    long CountRows() override;
    std::string DataFilePath() const override;
    bool Find(const std::string &userId, OperatorAccount &row) override;

private:
    pxOperator &table_;
};

} // namespace orvessa
