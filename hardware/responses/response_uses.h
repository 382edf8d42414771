#pragma once
// Where an event response is used: the ten response fields of doors, input points and output
// points. One set of fields serves the Where Used report and the in-use test that keeps a used
// response from rename and delete. Output points' Open and Closed Exception are not among them.
#include "hardware/catalogs/name_users.h"

#include <span>
#include <string>

class StringPairList;

namespace orvessa {

// The fields in the report's order: doors' seven, inputs' two, outputs' one.
std::span<const NamingField> ResponseUsers();

// Some door or point names the response in one of those fields (letter case counts).
bool IsResponseInUse(const std::string &name);

// One pair per row and field that names the response, field by field in the order above and
// within a field in the table's order: "Door : D1" -> "Used as a :\n\"Valid Access Response\"".
// Each table is held under its lock while its fields are searched.
void CollectResponseUses(const std::string &name, StringPairList &uses);

} // namespace orvessa
