#pragma once
// Who names a graphic, an instruction or an Event Control Language module: doors, input and
// output points and event responses keep such names in fields of their rows. A name some row
// holds may neither be renamed nor deleted; NameUsers answers the first field, in the order
// given, whose rows hold it (one query per field, stopping at the first found).
#include <memory>
#include <span>
#include <string>

class pxAccessPoint;
class pxException;
class pxInputPoint;
class pxOutputPoint;

namespace orvessa {

enum class NamingTable { Doors, Inputs, Outputs, Responses };

// A field of one of the naming tables, by its index (the row classes' Index names it).
struct NamingField {
    NamingTable table;
    int field;
};

// The tables are opened as a question needs them and closed after it.
class NameUsers {
public:
    NameUsers();
    ~NameUsers();
    NameUsers(const NameUsers &) = delete;
    NameUsers &operator=(const NameUsers &) = delete;

    // The first of the fields whose rows hold the name (compared as the table layer compares
    // texts: letter case counts); nullptr when no row does.
    const NamingField *FirstUse(const std::string &name, std::span<const NamingField> fields);

private:
    bool Names(const NamingField &field, const std::string &name);

    std::unique_ptr<pxAccessPoint> doors_;
    std::unique_ptr<pxInputPoint> inputs_;
    std::unique_ptr<pxOutputPoint> outputs_;
    std::unique_ptr<pxException> responses_;
};

} // namespace orvessa
