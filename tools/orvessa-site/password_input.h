#pragma once
// The password of a new operator, read without ever showing it: the first line of an open file
// descriptor (for scripts), or typed at the terminal with echo off, twice, to catch a slip.
// Both throw std::runtime_error saying why when no password could be read.
#include <string>

// The first line of `fd`, without its line end.
std::string ReadPasswordFromFd(int fd);

// Asks on standard error and reads standard input, which must be a terminal; the terminal's
// settings are put back afterwards, also when the tool is interrupted while asking.
std::string ReadPasswordFromTerminal(const std::string &userId);
