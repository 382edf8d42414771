#pragma once
// String resources: each program's texts keep their numbers. A program registers its own
// string table at start; the shared table-and-field names are registered by the table layer.
// A number registered twice keeps its first text (a program's own table comes first).
#include <span>
#include <string>

namespace orvessa::res {

struct StringEntry {
    int id;
    const char *text;
};

// Adds a table of strings (its storage must outlive the program, as compiled-in tables do).
void registerStrings(std::span<const StringEntry> entries);

// The text of string id, or "" when there is none (as LoadString answers 0).
std::string loadString(int id);
bool hasString(int id);

} // namespace orvessa::res
