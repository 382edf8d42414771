#pragma once
// A download line from its printf form: "U %02d-%s;%c". Table texts of any length fit.
#include <string>

namespace orvessa {

std::string PanelLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace orvessa
