#pragma once
// What the MCI layer's shared library exports; everything else in it stays private to it.
#define MCI_EXPORT __attribute__((visibility("default")))
