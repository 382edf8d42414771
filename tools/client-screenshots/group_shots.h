#pragma once
// The group command dialogs and the queued-command preview, saved as PNGs into dir.
#include <QDir>

namespace orvessa {
class ZandrelWindow;
namespace shots {
bool groupShots(ZandrelWindow &window, const QDir &dir);
}
} // namespace orvessa
