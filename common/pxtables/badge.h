#pragma once
// The badge records shared with the badge designer. The table's file lies beside the
// designer's own database file, whatever the data folder is.
#include "common/pxtables/pxtable_of.h"
#include "common/schema/cards.h"

class pxBadge : public pxTableOf<orvessa::schema::badgeTable> {
public:
    pxBadge();
    ~pxBadge() override = default;

    // The file becomes the designer's file ([Badge] "BadgePath") with the extension "db".
    virtual void SetBadgePath();
};
class pxBadgeRecord : public pxRecordOf<orvessa::schema::badgeTable> {};

// A path with its extension replaced by "db" (added when it has none); Windows-form and
// host paths alike.
std::string pxWithDbExtension(const std::string &path);
