#pragma once
// A dialog holding one of each of the kit's list controls, filled with the kind of lines the
// suite shows in them, for looking at as a person would.
#include <memory>

namespace orvessa::ui {
class Dialog;
}

namespace orvessa {

std::unique_ptr<ui::Dialog> makeControlsDialog();

} // namespace orvessa
