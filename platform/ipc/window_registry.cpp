/*
 * Keeps track of registered windows through small files in the runtime folder and gives message
 * names numbers that programs sharing that folder agree on. Each window query scans the folder
 * again, with a file lock deciding whether a window's owner still runs, and the finders filter
 * that list. Message numbers come from a shared table that is only appended to, with a cache in
 * each process in front of it.
 */
#include "platform/ipc/window_registry.h"

#include "platform/ipc/endpoint_lock.h"
#include "platform/ipc/unix_socket.h"
#include "platform/runtime/runtime_dir.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace orvessa::ipc {

namespace detail {

// The lock and info files sit beside the socket and share its name, so the id alone leads to all
// three.
std::optional<WindowFiles> windowFiles(const std::string &id, IpcError *error) {
    const auto socket = endpointOrError("window", id, error);
    if (!socket)
        return std::nullopt;
    return WindowFiles{socket->string(), socket->string() + ".lock", socket->string() + ".info"};
}

bool writeWindowInfo(const WindowFiles &files, const std::string &className, const std::string &title,
                     bool minimized, IpcError *error) {
    // Percent-encoding keeps a line break in a title from splitting the record: a title of two
    // lines, A and B, is stored as A%0AB.
    const QByteArray text = QByteArray::fromStdString(className).toPercentEncoding() + '\n' +
                            QByteArray::fromStdString(title).toPercentEncoding() + '\n' + (minimized ? "1" : "0") +
                            '\n';
    // Written aside and renamed into place, so readers see the old record or the new one, never
    // half of one. The name ends in .new, so the scan for .info files passes it by.
    const std::string temp = files.info + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = errnoError("create " + temp);
        return false;
    }
    const bool written = ::write(fd, text.constData(), static_cast<std::size_t>(text.size())) == text.size();
    ::close(fd);
    if (!written || ::rename(temp.c_str(), files.info.c_str()) != 0) {
        if (error)
            *error = errnoError("write " + files.info);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace detail

namespace {

constexpr const char *kWindowPrefix = "window.";
constexpr const char *kInfoSuffix = ".info";

// Whether the window's program still holds its lock; clears the record of one that died.
bool isLive(const detail::WindowFiles &files) {
    const int fd = ::open(files.lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) // no lock file: a record being made or being taken down
        return false;
    // Granted only when nobody holds the lock exclusively, which means the owner is gone. It does
    // not wait, and any failure to get the lock counts as alive.
    const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (free) {
        ::unlink(files.socket.c_str());
        ::unlink(files.info.c_str());
        ::unlink(files.lock.c_str());
    }
    ::close(fd);
    return !free;
}

std::optional<WindowInfo> readInfo(const std::string &id, const detail::WindowFiles &files) {
    const QByteArray text = QByteArray::fromStdString(readSmallFile(files.info));
    const auto lines = text.split('\n');
    // Class and title are required. Even an empty text splits into one part, so it is the count
    // that rejects it.
    if (lines.size() < 2)
        return std::nullopt;
    // A record of an older writer has no third line: not minimised.
    return WindowInfo{WindowHandle{id}, QByteArray::fromPercentEncoding(lines[0]).toStdString(),
                      QByteArray::fromPercentEncoding(lines[1]).toStdString(), lines.size() > 2 && lines[2] == "1"};
}

// An empty wanted text matches everything; otherwise the whole text must agree, apart from case.
bool matches(const std::string &wanted, const std::string &have) {
    return wanted.empty() ||
           QString::fromStdString(wanted).compare(QString::fromStdString(have), Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<WindowInfo> registeredWindows() {
    std::vector<WindowInfo> out;
    const auto dir = runtime::runtimeDir();
    if (!dir)
        return out;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields no entries and so an empty list.
    for (const auto &entry : std::filesystem::directory_iterator(*dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with(kWindowPrefix) || !file.ends_with(kInfoSuffix))
            continue;
        // Cuts the id out of the file name: window.4242-1-9f.info has 21 characters, less 7 and 5
        // leaves the 9 of 4242-1-9f.
        const std::string id = file.substr(std::char_traits<char>::length(kWindowPrefix),
                                           file.size() - std::char_traits<char>::length(kWindowPrefix) -
                                               std::char_traits<char>::length(kInfoSuffix));
        const auto files = detail::windowFiles(id, nullptr);
        if (!files || !isLive(*files))
            continue;
        if (auto info = readInfo(id, *files))
            out.push_back(std::move(*info));
    }
    // Folder order is arbitrary; sorting makes findWindow choose the same window each time among
    // equal matches. Ids compare as text, so 100-1 comes before 99-1.
    std::sort(out.begin(), out.end(), [](const WindowInfo &a, const WindowInfo &b) { return a.handle.id < b.handle.id; });
    return out;
}

std::optional<WindowHandle> findWindow(const std::string &className, const std::string &title) {
    for (const auto &w : registeredWindows())
        if (matches(className, w.className) && matches(title, w.title))
            return w.handle;
    return std::nullopt;
}

// nullopt means the window is not among the live ones, which differs from false, not minimised.
std::optional<bool> isWindowMinimized(const WindowHandle &window) {
    for (const auto &w : registeredWindows())
        if (w.handle == window)
            return w.minimized;
    return std::nullopt;
}

// ---- registered message names ----

namespace {

// Names that differ only in case get the same number.
std::string foldName(const std::string &name) { return QString::fromStdString(name).toLower().toStdString(); }

// Looks the name up in the shared table under its lock and appends it when new.
std::uint32_t lookUpOrAdd(const std::filesystem::path &path, const std::string &folded) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    std::uint32_t result = 0;
    // Held from reading to appending, so two programs cannot give the same number to different
    // names. Closing the file lets go of it.
    if (flock(fd, LOCK_EX) == 0) {
        const QByteArray encoded = QByteArray::fromStdString(folded).toPercentEncoding();
        // One below the range, so an empty table gives out kFirstRegisteredMessage itself.
        std::uint32_t highest = kFirstRegisteredMessage - 1;
        for (const QByteArray &line : QByteArray::fromStdString(readSmallFile(path)).split('\n')) {
            const auto blank = line.indexOf(' ');
            // Skips lines without a number in front, among them the empty part after the last line
            // break.
            if (blank <= 0)
                continue;
            const std::uint32_t number = line.left(blank).toUInt();
            highest = std::max(highest, number);
            // Encoded names contain no blanks, so the first blank in a line always ends the
            // number.
            if (line.mid(blank + 1) == encoded)
                result = number;
        }
        // Numbers go up by one from the highest in use: after three names the next gets
        // kFirstRegisteredMessage + 3. Once the range is used up the result stays 0, which callers
        // take as failure.
        if (result == 0 && highest < kLastRegisteredMessage) {
            const QByteArray line = QByteArray::number(highest + 1) + ' ' + encoded + '\n';
            if (::write(fd, line.constData(), static_cast<std::size_t>(line.size())) == line.size())
                result = highest + 1;
        }
    }
    ::close(fd);
    return result;
}

} // namespace

std::uint32_t registerWindowMessage(const std::string &name) {
    if (name.empty())
        return 0;
    const auto table = runtime::endpointPath("registry", "window-messages");
    if (!table)
        return 0;
    // Numbers belong to the table of one runtime folder; the cache remembers which.
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::uint32_t> known;
    const auto key = std::make_pair(table->string(), foldName(name));
    // Held during the table lookup too, so threads asking for the same new name go one after the
    // other and the later one finds it cached.
    std::lock_guard guard(mutex);
    if (auto it = known.find(key); it != known.end())
        return it->second;
    const std::uint32_t number = lookUpOrAdd(*table, key.second);
    // Failures are not remembered, so a later call tries the table again.
    if (number != 0)
        known.emplace(key, number);
    else
        std::fprintf(stderr, "orvessa: cannot register window message %s\n", name.c_str());
    return number;
}

} // namespace orvessa::ipc
