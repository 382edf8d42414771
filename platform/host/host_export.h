#pragma once
// What the host's libraries export; everything else in them stays private.
#define HOST_EXPORT __attribute__((visibility("default")))
