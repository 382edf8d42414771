#pragma once
// The Archiving dialog as the operator opens it, and in the middle of a run.
#include <QDir>

namespace orvessa {
class ZandrelWindow;
}

bool archiveShots(orvessa::ZandrelWindow &window, const QDir &dir, const QString &siteRoot);
