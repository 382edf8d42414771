#pragma once
// Bitmap and icon resources by number or name. The pictures are painted by code the program
// (or the kit) registers at start, so they scale cleanly and need no binary files; a number
// registered twice keeps its first painter (a program's own pictures come first).
#include <QPixmap>
#include <functional>
#include <string>

namespace orvessa::ui {

using BitmapPainter = std::function<QPixmap()>;

void registerBitmap(int id, BitmapPainter painter);
void registerBitmap(const std::string &name, BitmapPainter painter);
// The picture, or a null pixmap when none is registered.
QPixmap loadBitmap(int id);
QPixmap loadBitmap(const std::string &name);

} // namespace orvessa::ui
