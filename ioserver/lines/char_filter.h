#pragma once
// The bytes a serial port lets through to the protocol: the framing and control bytes the
// panels use and the characters of their messages. Every other byte becomes a blank, so line
// noise cannot forge a frame.
#include <cstddef>

namespace orvessa {

bool PassesCharFilter(unsigned char byte);

// Replaces every byte that does not pass by a blank.
void FilterBytes(char *bytes, std::size_t count);

} // namespace orvessa
