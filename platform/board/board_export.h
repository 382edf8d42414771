#pragma once
// What the board library exports; everything else in it stays private to it.
#define ZOV_EXPORT __attribute__((visibility("default")))
