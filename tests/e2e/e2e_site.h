#pragma once
// The site an end-to-end scenario runs on: a private folder with the settings file, whose data
// folder holds a new database with every table, open in the test as the hardware-setup program
// opens it.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvessa::test {

class E2eSiteTest : public ::testing::Test {
protected:
    // The settings: the data folder, then `moreIni`; kept as baseIni_ for the scenario's own lines.
    void openSite(const std::string &moreIni = "") {
        baseIni_ = "[Commander]\nDataBaseDir=" + site.root().string() + "\n" + moreIni;
        site.writeIni(baseIni_);
        UsingSql = false;
        manager = std::make_unique<pxManager>("Hardware Setup");
        ConstructGlobalTables();
        InitializeDatabase();
        DestroyGlobalTables();
    }

    TempSite site;
    std::string baseIni_;
    std::unique_ptr<pxManager> manager;
};

} // namespace orvessa::test
