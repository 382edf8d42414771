#pragma once
// Event Control Language module files: the file name a module's row stores and its path in
// the module folder. The folder and the module editor are the kit's (custlib/module_editor.h).
#include "custlib/module_editor.h"

#include <string>

namespace orvessa {

// The name a module's row stores for the text typed or picked: its base name without drive,
// folder (either slash) and extension, then ".ecl" ("C:\temp\gate" and "gate.txt" give
// "gate.ecl"); "" for "". The result never names a folder, so it stays inside ModuleDir. A
// base name too long for the field is cut, so the extension survives.
std::string ModuleFileName(const std::string &text);

// The host path of the module file for that text: ModuleDir and ModuleFileName(text); "" for "".
std::string ModuleFilePath(const std::string &text);

} // namespace orvessa
