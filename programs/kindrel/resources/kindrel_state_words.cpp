// The state words of the report manager's string table: string 400 + state code, as the
// reports show a point's state ("unknown" for code 0). Codes 12 to 15 have no word.
#include "platform/resources/resources.h"

namespace orvessa {

namespace {

const res::StringEntry KindrelStateWords[] = {
    {400, "unknown"},     {401, "closed"},         {402, "open"},         {403, "secure mode"},
    {404, "alarm"},       {405, "access mode"},    {406, "granted access"}, {407, "pulsed"},
    {408, "armed"},       {409, "disarmed"},       {410, "latched on"},   {411, "latched off"},
    {416, "locked"},      {417, "unlocked"},       {418, "egress granted"}, {419, "door ajar"},
    {420, "connected"},   {421, "disconnected"},
};

} // namespace

void RegisterKindrelStateWords() { res::registerStrings(KindrelStateWords); }

} // namespace orvessa
