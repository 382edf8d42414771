// The suite's main job on an embedded default: makes a site folder with its settings file and
// an initialised database (table files, engine mode) and says where they are. Running it again
// keeps what is there and adds only what is missing.
//
//   orvessa-site [site folder]     (default: $ORVESSA_SITE_ROOT, else ~/.local/share/orvessa/site)
#include "orvessa_version.h"
#include "site.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

int main(int argc, char **argv) {
    std::printf("Orvessa access-control suite, version %s\n", ORVESSA_VERSION);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: %s [site folder]\n", argv[0]);
        return 2;
    }
    try {
        if (argc == 2)
            UseSiteFolder(std::filesystem::absolute(argv[1]));
        const SiteReport report = MakeSite();
        PrintSiteReport(report);
        return report.missingTables.empty() ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvessa-site: %s\n", e.what());
        return 1;
    }
}
