#pragma once
// Event Control Language module files: the folder they lie in ([Commander] ModuleDir), the file
// name a module's row stores, and the module editor program started on one. The editor is a
// program of its own outside the suite: [Commander] ModuleEditor names it (default
// "pastrel.exe", looked for as the launcher looks for programs, PATH included).
#include <string>

namespace orvessa {

inline constexpr const char *kModuleDirDefault = "C:\\cordex32\\modules";
inline constexpr const char *kModuleEditorDefault = "pastrel.exe";
// Characters of the "File" field of table "script".
inline constexpr std::size_t kModuleFileSize = 128;

// [Commander] ModuleDir as the settings hold it (Windows form or a host path), at most 127
// characters.
std::string ModuleDir();

// The name a module's row stores for the text typed or picked: its base name without drive,
// folder (either slash) and extension, then ".ecl" ("C:\temp\gate" and "gate.txt" give
// "gate.ecl"); "" for "". The result never names a folder, so it stays inside ModuleDir. A
// base name too long for the field is cut, so the extension survives.
std::string ModuleFileName(const std::string &text);

// The host path of the module file for that text: ModuleDir and ModuleFileName(text); "" for "".
std::string ModuleFilePath(const std::string &text);

// [Commander] ModuleEditor, default "pastrel.exe".
std::string ModuleEditorProgram();

// Starts the module editor on the path as one argument (no argument for ""), directly, without
// a shell, and does not wait for it. 0 when it started, else the launcher's error code.
int StartModuleEditor(const std::string &path);

} // namespace orvessa
