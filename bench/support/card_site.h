#pragma once
// The card program's site for a benchmark: a site of its own (makeBenchSite) with its tables
// opened as the card program opens them, the folder removed at the end; the headless
// application the window benchmarks make before it; and the card rows they load.
#include "bench/support/bench_site.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

struct CardProgramSite {
    CardProgramSite() : dir(makeBenchSite()), manager(std::make_unique<pxManager>("Access Control")) {}
    ~CardProgramSite() {
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
};

// One per process, named as the benchmark; list it before the site so it goes last.
struct BenchApplication {
    explicit BenchApplication(const char *name) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static std::string program = name;
        static char *argv[] = {program.data(), nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }

    std::unique_ptr<QApplication> app;
};

// Card i + 1 of a benchmark's cards into the card table and its by-number index; answers its
// holder, a name from sixteen first names (some lower-case) and a spread number.
inline std::string insertBenchCard(pxCard &cards, pxCardByNumber &numbers, int i) {
    static const char *const kFirstNames[] = {"Anna", "bob", "Carl", "Dora", "Erik", "fatima", "Gustav", "Hanna",
                                              "Ivan", "Julia", "karin", "Lars", "Maja", "Nils", "Olga", "Per"};
    const unsigned mixed = static_cast<unsigned>(i) * 2654435761u;
    const std::string number = std::to_string(i + 1);
    const std::string holder = std::string(kFirstNames[mixed % 16]) + " " + std::to_string(mixed % 999983);
    pxCardRecord row;
    row.SetText("Number", number);
    row.SetText("Name", holder);
    cards.Insert(row);
    pxCardByNumberRecord byNumber;
    byNumber.SetNumber("IntNumber", i + 1);
    byNumber.SetText("Number", number);
    byNumber.SetText("Name", holder);
    numbers.Insert(byNumber);
    return holder;
}
