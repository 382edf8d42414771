#pragma once
// Object paths: the names of a network, an APM and a point joined by "@" in that order
// ("North@Lobby@Front Door", "North@Lobby", "North"). Commands, state changes and events
// name their object this way.
#include "common/nstring.h"

#include <cstddef>
#include <string>

// Room for one name of a path (table names have at most 30 characters) and its zero byte.
inline constexpr std::size_t kAtFieldSize = 31;

// result = network, then "@" and the APM, then "@" and the point; a null or empty part is
// left out with its "@" (so "", "A", "" gives "@A").
void JoinAtFields(nstring &result, const char *network, const char *apm, const char *point);
// The same path as a std::string.
std::string JoinAtFields(const std::string &network, const std::string &apm, const std::string &point = {});

// Copy the first, second or third "@"-separated field of path into out (at most capacity - 1
// characters and a zero byte; a longer field is cut). A field counts only when every field
// before it is non-empty: true when a non-empty field was copied, false (out unchanged)
// otherwise.
bool ParseAtField1(char *out, std::size_t capacity, const char *path);
bool ParseAtField2(char *out, std::size_t capacity, const char *path);
bool ParseAtField3(char *out, std::size_t capacity, const char *path);

// The same into a fixed buffer, whose size is the capacity.
template <std::size_t N> bool ParseAtField1(char (&out)[N], const char *path) { return ParseAtField1(out, N, path); }
template <std::size_t N> bool ParseAtField2(char (&out)[N], const char *path) { return ParseAtField2(out, N, path); }
template <std::size_t N> bool ParseAtField3(char (&out)[N], const char *path) { return ParseAtField3(out, N, path); }
