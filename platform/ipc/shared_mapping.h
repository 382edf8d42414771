#pragma once
// Shared named mappings: a named block of shared memory ("mapping.<name>" in the runtime
// folder, mapped shared). It lives while any holder has it open; the last holder to close
// removes it. Holders announce themselves with a shared flock, so a holder that crashed does
// not keep the name alive.
#include "platform/ipc/ipc_error.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace orvessa::ipc {

class SharedMapping {
public:
    SharedMapping() = default;
    ~SharedMapping() { close(); }
    SharedMapping(const SharedMapping &) = delete;
    SharedMapping &operator=(const SharedMapping &) = delete;

    // Creates the mapping of name with size bytes (zero-filled), or opens it when it exists
    // (then alreadyExisted() is true and the size is the existing one).
    bool create(const std::string &name, std::size_t size);
    // Opens an existing mapping; false (ENOENT) when there is none.
    bool open(const std::string &name);
    void close();

    bool isOpen() const { return data_ != nullptr; }
    bool alreadyExisted() const { return existed_; }
    char *data() { return static_cast<char *>(data_); }
    const char *data() const { return static_cast<const char *>(data_); }
    std::size_t size() const { return size_; }
    const IpcError &lastError() const { return error_; }

private:
    bool openExisting(const std::filesystem::path &path, bool missingIsError);
    bool createNew(const std::filesystem::path &path, std::size_t size);
    bool mapHeld(int fd);

    int fd_ = -1;
    void *data_ = nullptr;
    std::size_t size_ = 0;
    bool existed_ = false;
    std::filesystem::path path_;
    IpcError error_;
};

} // namespace orvessa::ipc
