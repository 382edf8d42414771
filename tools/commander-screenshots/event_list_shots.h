#pragma once
// The commander's event list as an operator sees it: an event of each priority in its colour,
// the High one commented, no row selected (commander-event-list.png). The list is emptied again
// afterwards, so the shots that follow show the station as it was.
#include <QDir>

namespace orvessa::commander {
class ZandrelWindow;
}

namespace orvessa::shots {

bool CommanderEventListShot(commander::ZandrelWindow &window, const QDir &dir);

} // namespace orvessa::shots
