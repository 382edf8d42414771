#pragma once
// Benchmarks come in pairs named "<case>/ours" and "<case>/baseline" (any arguments after
// the case name are kept). The shared main runs them all and then prints, for each pair,
// ours / baseline in CPU time (the figure to compare across machines) and in real time (the
// one that counts where a server does the work). With --benchmark_repetitions=N each side's
// median run (by CPU time; its real time from the same run) is held against the other's.
// Below the table the same ratios and every counter's median stand in tab-separated lines
// ("@ratio", "@figure", "@failed") for scripts/bench.
#include <filesystem>
#include <functional>
#include <string>

namespace benchsupport {

// Registers a teardown for the end of main(), the last registered run first. A site that holds
// a QApplication or Qt objects must go there, while Qt is whole: as a function-local static it
// would be destroyed from the exit handlers, after Qt's own statics.
void atEndOfRun(std::function<void()> teardown);

// A new folder of the run's own under the temporary folder ($TMPDIR, else /tmp), removed with
// all it holds at the end of main(), after every teardown, so repeated runs do not fill the disk.
std::filesystem::path runFolder();
// Removes a folder made otherwise at the end of main(), after every teardown.
void removeAtEndOfRun(std::filesystem::path folder);

// The one T of the whole run, made at its first use and destroyed at the end of main().
template <class T> T &keptForRun() {
    static T *const object = [] {
        T *made = new T();
        atEndOfRun([made] { delete made; });
        return made;
    }();
    return *object;
}

} // namespace benchsupport
