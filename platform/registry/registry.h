#pragma once
// Registry stand-in: keys and typed values (32-bit numbers and texts) in the user's config
// folder. Each key is a folder; each name in a key path is escaped into one folder name, so
// no name (an operator id with "\", "/" or "..") can reach outside its own key. Key and value
// names compare without regard to case, as registry names do. Reads and writes lock the
// store so several programs can share it; a write replaces the key's value file atomically.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::registry {

enum class Hive { LocalMachine, CurrentUser };

// A key path, one name per level: {"SOFTWARE", "Velcor Access Control", "Orvessa", "Operator"}.
using KeyPath = std::vector<std::string>;

struct Value {
    enum class Type { Number, Text };
    Type type = Type::Number;
    std::uint32_t number = 0;
    std::string text;
    // Bytes the value occupies as stored by the original (a text with its terminating zero).
    std::size_t byteSize() const { return type == Type::Number ? 4 : text.size() + 1; }
};

// $ORVESSA_REGISTRY_DIR, else $XDG_CONFIG_HOME/orvessa/registry, else ~/.config/orvessa/registry.
std::filesystem::path storeRoot();

// The folder name of one key name: case-folded, every character but [a-z0-9_-] escaped.
std::string escapeKeyName(const std::string &name);

// nullopt when the key or the value is missing or the path is not valid.
std::optional<Value> readValue(Hive hive, const KeyPath &key, const std::string &name);
bool keyExists(Hive hive, const KeyPath &key);

// Creates the key when missing and sets the value. False (logged) when the path is not valid
// (an empty or overlong name) or the store cannot be written.
bool writeValue(Hive hive, const KeyPath &key, const std::string &name, const Value &value);
bool writeNumber(Hive hive, const KeyPath &key, const std::string &name, std::uint32_t number);
bool writeText(Hive hive, const KeyPath &key, const std::string &name, const std::string &text);
bool deleteValue(Hive hive, const KeyPath &key, const std::string &name);

} // namespace orvessa::registry
