#pragma once
// The table-and-field name strings every program carries: string N is a table's name and N+i
// its field i's display name; N+2000 and N+2000+i are the SQL table and column names.
#include "platform/resources/resources.h"

#include <span>

namespace orvessa::schema {

// Derived from the declared layouts, in id order.
std::span<const res::StringEntry> nameStrings();

// Registers the name strings with the program's string resources; later calls do nothing.
void registerNameStrings();

} // namespace orvessa::schema
