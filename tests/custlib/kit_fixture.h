#pragma once
// A private site (INI, runtime folder) and registry store for each kit test.
#include "tests/support/temp_site.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace orvessa::test {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        registryDir = site.root() / "registry";
        setenv("ORVESSA_REGISTRY_DIR", registryDir.c_str(), 1);
    }
    void TearDown() override { unsetenv("ORVESSA_REGISTRY_DIR"); }

    TempSite site;
    std::filesystem::path registryDir;
};

} // namespace orvessa::test
