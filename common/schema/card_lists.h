#pragma once
// The card tables of the configuration programs and the I/O server: the cards that belong in
// each door's controller (one physical table per door) and the card list of each access group.
#include "common/schema/schema.h"

namespace orvessa::schema {
using namespace decl;

// One table per door, named "dc" and the door number.
inline constexpr FieldLayout doorcardFields[] = {
    A("Flags", 2),
    A("Card", 30),
    N("Intervals"),
};
inline constexpr TableLayout doorcardTable{
    8912, "doorcard", doorcardFields, 2, Folder::Data, {{{"pxDoorCard", "pxDoorCardRecord"}}}};

// The door tables of all doors seen as one logical table, whose first field picks the door.
// Nothing is stored under its own name, and its name strings run one field early: the door
// field carries the text "Flags" and the integer field none.
inline constexpr FieldLayout apcardFields[] = {
    A("Flags", 6),
    A("Card", 2),
    A("Intervals", 30),
    FieldLayout{nullptr, 'S', 4},
};
inline constexpr TableLayout apcardTable{8848, "apcard", apcardFields, 3, Folder::Data, {{{"pxAPCard", "pxAPCardRecord"}}}};

// One-field card lists, named by a prefix and a number ("AGC00012" for access group 12).
inline constexpr FieldLayout mulcardFields[] = {
    A("Card", 30),
};
inline constexpr TableLayout mulcardTable{
    8944, "mulcard", mulcardFields, 1, Folder::Data,
    {{{"pxMultipleCard", "pxMultipleCardRecord"}, {"pxAGCard", "pxAGCardRecord"}}}};

} // namespace orvessa::schema
