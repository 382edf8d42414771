#pragma once
// A private folder per test: its own site root, INI file and runtime folder, so test
// programs can run in parallel without seeing each other.
#include <filesystem>
#include <string>

namespace orvessa::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Points ORVESSA_SITE_ROOT, ORVESSA_INI, ORVESSA_RUNTIME_DIR and ORVESSA_REGISTRY_DIR at folders of its own
// and restores the previous environment when it goes.
class TempSite {
public:
    TempSite();
    ~TempSite();

    const std::filesystem::path &root() const { return dir_.path(); }
    std::filesystem::path ini() const { return dir_.path() / "PRAXON32.INI"; }
    std::filesystem::path runtime() const { return dir_.path() / "run"; }
    std::filesystem::path registry() const { return dir_.path() / "registry"; }
    // Replaces the INI file with the given text.
    void writeIni(const std::string &text) const;

private:
    TempDir dir_;
    std::string oldRoot_, oldIni_, oldRuntime_, oldRegistry_;
    bool hadRoot_, hadIni_, hadRuntime_, hadRegistry_;
};

// Reads a whole file (empty when missing).
std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &text);

} // namespace orvessa::test
