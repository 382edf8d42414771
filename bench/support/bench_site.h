#pragma once
// A site of its own for a table benchmark: a temporary folder holding the INI file and the
// tables, set as the suite's site and INI for this process, removed at the end of the run. The
// INI puts the data folder there; `moreIni` adds further sections.
#include "bench/support/ratio_main.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path makeBenchSite(const std::string &moreIni = "") {
    const std::filesystem::path dir = benchsupport::runFolder();
    const auto ini = dir / "PRAXON32.INI";
    if (std::FILE *f = std::fopen(ini.c_str(), "w")) {
        std::fprintf(f, "[Commander]\nDataBaseDir=%s\n%s", dir.c_str(), moreIni.c_str());
        std::fclose(f);
    }
    setenv("ORVESSA_INI", ini.c_str(), 1);
    setenv("ORVESSA_SITE_ROOT", dir.c_str(), 1);
    return dir;
}
