/*
 * Gives a test a scratch folder and points the process environment at paths inside it. TempSite
 * saves four variables before overwriting them; its destructor puts them back, and only then does
 * its TempDir member delete the folder tree. The environment is shared by the whole process, so
 * sites alive together must end in reverse order of creation.
 */
#include "tests/support/temp_site.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace orvessa::test {

TempDir::TempDir() {
    // mkdtemp fills in the X's in place, so the string must be writable and path_ is taken from it
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed deletion there instead of throwing out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
// The result tells a variable set to "" from one not set: restore sets the first to "" again and
// removes the second.
bool save(const char *name, std::string &out) {
    const char *v = std::getenv(name);
    if (v)
        out = v;
    return v != nullptr;
}
void restore(const char *name, bool had, const std::string &value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}
} // namespace

TempSite::TempSite() {
    hadRoot_ = save("ORVESSA_SITE_ROOT", oldRoot_);
    hadIni_ = save("ORVESSA_INI", oldIni_);
    hadRuntime_ = save("ORVESSA_RUNTIME_DIR", oldRuntime_);
    hadRegistry_ = save("ORVESSA_REGISTRY_DIR", oldRegistry_);
    std::filesystem::create_directories(runtime());
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
    setenv("ORVESSA_SITE_ROOT", root().c_str(), 1);
    setenv("ORVESSA_INI", ini().c_str(), 1);
    setenv("ORVESSA_RUNTIME_DIR", runtime().c_str(), 1);
    setenv("ORVESSA_REGISTRY_DIR", registry().c_str(), 1);
}

TempSite::~TempSite() {
    restore("ORVESSA_SITE_ROOT", hadRoot_, oldRoot_);
    restore("ORVESSA_INI", hadIni_, oldIni_);
    restore("ORVESSA_RUNTIME_DIR", hadRuntime_, oldRuntime_);
    restore("ORVESSA_REGISTRY_DIR", hadRegistry_, oldRegistry_);
}

void TempSite::writeIni(const std::string &text) const { writeFile(ini(), text); }

std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace orvessa::test
