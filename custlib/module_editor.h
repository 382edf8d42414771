#pragma once
// The Event Control Language module editor and the folder of the module files, as every program
// that opens a module file sees them. The editor is a program of its own outside the suite:
// [Commander] ModuleEditor names it (default "pastrel.exe", looked for as the launcher looks
// for programs, PATH included); [Commander] ModuleDir is the folder of the module files.
#include <cstddef>
#include <string>

namespace orvessa {

inline constexpr const char *kModuleDirDefault = "C:\\cordex32\\modules";
inline constexpr const char *kModuleEditorDefault = "pastrel.exe";
// Characters of the "File" field of table "script".
inline constexpr std::size_t kModuleFileSize = 128;

// [Commander] ModuleDir as the settings hold it (Windows form or a host path), at most 127
// characters.
std::string ModuleDir();

// [Commander] ModuleEditor, default "pastrel.exe".
std::string ModuleEditorProgram();

// Starts the module editor on the path as one argument (no argument for ""), directly, without
// a shell, and does not wait for it. 0 when it started, else the launcher's error code.
int StartModuleEditor(const std::string &path);

} // namespace orvessa
