/*
 * Keeps registry keys as nested folders, with a key's values as lines of one text file in its
 * folder. An operation on a value first turns hive and key path into a folder, so a bad name is
 * refused before the store is locked. It then loads the whole file into a list and searches it; a
 * write or delete changes the list and saves it whole, holding the lock from load to save. Nothing
 * is cached between calls, so changes made by another program are seen at the next one.
 */
#include "platform/registry/registry.h"

#include "platform/filemodes/filemodes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace orvessa::registry {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MaxFolderName = 255;
const char *const ValuesFile = "values";

// Folds ASCII letters alone, whatever the locale; bytes of UTF-8 characters pass unchanged, so "É"
// and "é" remain different names.
std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Names and texts in the values file: tab, newline, carriage return and % escaped.
std::string escapeField(const std::string &s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Tab and newline separate fields and lines, so they cannot appear raw. The percent sign
        // is escaped too, so that a literal "%09" in a text is stored as "%2509" and comes back as
        // "%09", not as a tab.
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string unescapeField(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must be present and valid for a decode; otherwise the percent sign is kept
        // as it stands, so "50%" reads back as "50%".
        const int hi = (s[i] == '%' && i + 2 < s.size()) ? hexDigit(s[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Entry {
    std::string name;
    Value value;
};

// A line is type, tab, name, tab, data. A line with fewer than two tabs is skipped, and a type
// other than "dword" is read as text.
std::vector<Entry> parseValues(const std::string &text) {
    std::vector<Entry> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto t1 = line.find('\t');
        // Without a first tab, t2 takes npos as well, so the one test below covers both cases.
        const auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        Entry e;
        e.name = unescapeField(line.substr(t1 + 1, t2 - t1 - 1));
        const std::string data = line.substr(t2 + 1);
        if (line.compare(0, t1, "dword") == 0) {
            e.value.type = Value::Type::Number;
            e.value.number = static_cast<std::uint32_t>(std::strtoul(data.c_str(), nullptr, 10));
        } else {
            e.value.type = Value::Type::Text;
            e.value.text = unescapeField(data);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string formatValues(const std::vector<Entry> &entries) {
    std::string out;
    for (const Entry &e : entries) {
        const bool number = e.value.type == Value::Type::Number;
        out += number ? "dword\t" : "sz\t";
        out += escapeField(e.name) + "\t";
        out += number ? std::to_string(e.value.number) : escapeField(e.value.text);
        out += "\n";
    }
    return out;
}

std::optional<fs::path> keyFolder(Hive hive, const KeyPath &key) {
    // An empty key path yields the hive's own folder.
    fs::path p = storeRoot() / (hive == Hive::LocalMachine ? "machine" : "user");
    for (const std::string &name : key) {
        const std::string folder = escapeKeyName(name);
        // An empty name would add no level, and the value would land in the parent key. The length
        // is taken after escaping, where an escaped byte counts three: 85 spaces make 255 and
        // pass, 86 make 258 and are refused.
        if (name.empty() || folder.size() > MaxFolderName) {
            std::fprintf(stderr, "orvessa: registry key name \"%s\" is not valid\n", name.c_str());
            return std::nullopt;
        }
        p /= folder;
    }
    return p;
}

// An advisory lock on the whole store for the length of one operation.
class StoreLock {
public:
    explicit StoreLock(bool exclusive) {
        filemodes::makeFolders(storeRoot(), filemodes::privateAccess());
        // The lock has a file of its own because saving replaces the values file: a lock on that
        // file would stay with the replaced one, and the next program would lock the new one
        // unhindered.
        fd_ = filemodes::openOrCreate(storeRoot() / "lock", O_RDWR, filemodes::privateAccess());
        if (fd_ >= 0)
            while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
    }
    ~StoreLock() {
        // Closing the descriptor releases the flock, so the lock ends with the object's scope.
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::vector<Entry> loadEntries(const fs::path &folder) {
    // A missing file gives an empty text and so an empty list, which is how the first write to a
    // new key begins.
    std::ifstream in(folder / ValuesFile, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return parseValues(s.str());
}

// The store is the operator's own: its folders and files are private whatever the umask.
bool saveEntries(const fs::path &folder, const std::vector<Entry> &entries) {
    if (std::error_code failed = filemodes::makeFolders(folder, filemodes::privateAccess())) {
        // writeValue logs strerror(errno), so the error code is passed on through errno.
        errno = failed.value();
        return false;
    }
    return filemodes::replaceFile(folder / ValuesFile, formatValues(entries), filemodes::privateAccess());
}

// Both names are folded for the comparison only. The entry keeps the spelling it was first written
// with, since writeValue replaces just the value.
std::vector<Entry>::iterator findEntry(std::vector<Entry> &entries, const std::string &name) {
    const std::string wanted = lower(name);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (lower(it->name) == wanted)
            return it;
    return entries.end();
}

} // namespace

fs::path storeRoot() {
    if (const char *d = std::getenv("ORVESSA_REGISTRY_DIR"); d && *d)
        return d;
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return fs::path(x) / "orvessa" / "registry";
    const char *home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "orvessa" / "registry";
}

std::string escapeKeyName(const std::string &name) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // "Gate 7" becomes "gate%207" and ".." becomes "%2e%2e". With the percent sign escaped as
    // well, two names share a folder only when they differ in ASCII case alone.
    for (unsigned char c : lower(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<Value> readValue(Hive hive, const KeyPath &key, const std::string &name) {
    const auto folder = keyFolder(hive, key);
    if (!folder)
        return std::nullopt;
    // A shared lock: readers may overlap, while a writer's exclusive lock keeps them out.
    StoreLock lock(false);
    auto entries = loadEntries(*folder);
    auto it = findEntry(entries, name);
    if (it == entries.end())
        return std::nullopt;
    return it->value;
}

bool keyExists(Hive hive, const KeyPath &key) {
    const auto folder = keyFolder(hive, key);
    std::error_code ec;
    // The folder is what counts, so a key that merely has subkeys exists too, and so does one
    // whose last value was deleted.
    return folder && fs::is_directory(*folder, ec);
}

bool writeValue(Hive hive, const KeyPath &key, const std::string &name, const Value &value) {
    const auto folder = keyFolder(hive, key);
    if (!folder)
        return false;
    // Taken before the load: otherwise two programs setting different values of one key could both
    // start from the old list, and the later save would drop the other's value.
    StoreLock lock(true);
    if (!lock.held())
        return false;
    auto entries = loadEntries(*folder);
    if (auto it = findEntry(entries, name); it != entries.end())
        it->value = value;
    else
        entries.push_back({name, value});
    if (saveEntries(*folder, entries))
        return true;
    std::fprintf(stderr, "orvessa: cannot write registry key %s: %s\n", folder->c_str(), std::strerror(errno));
    return false;
}

bool writeNumber(Hive hive, const KeyPath &key, const std::string &name, std::uint32_t number) {
    return writeValue(hive, key, name, Value{Value::Type::Number, number, {}});
}

bool writeText(Hive hive, const KeyPath &key, const std::string &name, const std::string &text) {
    return writeValue(hive, key, name, Value{Value::Type::Text, 0, text});
}

bool deleteValue(Hive hive, const KeyPath &key, const std::string &name) {
    const auto folder = keyFolder(hive, key);
    if (!folder)
        return false;
    StoreLock lock(true);
    auto entries = loadEntries(*folder);
    auto it = findEntry(entries, name);
    // False means a missing value here, as well as a bad path or a failed save.
    if (it == entries.end())
        return false;
    entries.erase(it);
    return saveEntries(*folder, entries);
}

} // namespace orvessa::registry
