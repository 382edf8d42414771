#pragma once
// The APM pictures of a network's list, drawn here rather than loaded: a panel with its model
// written on it and one or two doors, crossed out in red after a failure, greyed while
// disabled. They follow the order of the port's image lists (six per model).
#include <QIcon>
#include <QPixmap>

namespace orvessa {

// The picture of an image-list index at a size in pixels (16 or 32).
QPixmap DrawApmImage(int image, int size);
// Both sizes of an index.
QIcon ApmImageIcon(int image);

} // namespace orvessa
