#pragma once
// Free text kept in the INI file: a value may hold line breaks (a network's description),
// which a profile line cannot. Such values are written escaped - a line break as "\n", a
// backslash as "\\" - and read back unescaped; any other backslash reads as itself, so most
// values written by hand ("C:\Sites") come back as they were. A value that begins or ends with
// a blank or a quote is written between quotes, which the reader drops again, so every text
// comes back as written.
#include <cstddef>
#include <string>

namespace orvessa {

std::string EscapeProfileText(const std::string &text);
std::string UnescapeProfileText(const std::string &stored);

// The key's text, unescaped and cut to bufferSize - 1 bytes (never inside a UTF-8 character;
// 0: no limit), or def when the key is missing.
std::string ReadProfileText(const std::string &section, const std::string &key, const std::string &def,
                            std::size_t bufferSize = 0);
// False when the file could not be written.
bool WriteProfileText(const std::string &section, const std::string &key, const std::string &text);

} // namespace orvessa
