#pragma once
// A site with every table, as the site tool makes it, for the I/O server started as a process.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "tests/support/temp_site.h"

namespace orvessa::test {

class ServerSite {
public:
    ServerSite() {
        site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n[IOServer]\n");
        UsingSql = false;
        pxManager manager("Commander");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }
    TempSite site;
};

} // namespace orvessa::test
