#pragma once
// The Event Control Modules and Connect to Network dialogs, filled from a site's tables.
#include <QDir>

namespace orvessa {
class ZandrelWindow;
}

bool moduleShots(orvessa::ZandrelWindow &window, const QDir &dir);
