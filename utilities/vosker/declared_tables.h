#pragma once
// The description the suite declares for a table file of a given name, for a rebuild of a
// file whose own description is unreadable: a table by its name ("card.db"), a daily table by
// its prefix and day ("hi030501.db"), a door's card table ("dc00012.db"), an access group's card
// list ("AGC00012.db"). Names are compared without regard to case.
#include "platform/dbengine/dbengine.h"

#include <optional>
#include <string>

namespace orvessa::utilities {

std::optional<dbengine::TableDesc> DeclaredTable(const std::string &fileName);

} // namespace orvessa::utilities
