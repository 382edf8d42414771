#pragma once
// The APM model words as the apm row's Type holds them, and their numbers: "4410" 1, "4420" 2,
// "4420e" 3, "4420p" 4, "4420k" 5. Words compare exactly, letter case included; any other
// word, the combined "4410/4420" among them, is 0.
//
// A network's Protocol names the family of APMs on it by the same words, with "4410/4420"
// (protocol 1: a network of the oldest family carries both) beside them.
inline constexpr int kModel4410 = 1, kModel4420 = 2, kModel4420e = 3, kModel4420p = 4, kModel4420k = 5;

int ApmModelCode(const char *word);
int ApmProtocolCode(const char *word);
// The model word of a code 1-5; empty for any other.
const char *ApmModelWord(int code);
