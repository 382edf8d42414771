#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace orvessa;

namespace {

struct ToolRun {
    int status;
    std::string output;
};

ToolRun RunSiteTool(const std::string &arguments = "") {
    ToolRun run{-1, {}};
    FILE *pipe = popen((std::string(SITE_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    run.status = pclose(pipe);
    return run;
}

long Rows(pxClass &&table) { return table.RecordCount(); }

} // namespace

TEST(SiteTool, MakesASiteWithSettingsAndAnInitialisedDatabase) {
    test::TempSite site;
    const ToolRun first = RunSiteTool();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Site folder: " + site.root().string()), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("(written)"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("engine mode, 38 tables"), std::string::npos) << first.output;
    ASSERT_TRUE(std::filesystem::exists(site.ini()));
    EXPECT_NE(test::readFile(site.ini()).find("DataBaseDir=C:\\Orvessa\\Data\\"), std::string::npos);

    const auto data = site.root() / "c" / "Orvessa" / "Data";
    EXPECT_TRUE(std::filesystem::exists(data / "timeint.db"));
    EXPECT_TRUE(std::filesystem::is_directory(site.root() / "c" / "Orvessa" / "History"));
    pxManager manager("Commander");
    EXPECT_EQ(Rows(pxTimeInterval()), 4);
    EXPECT_EQ(Rows(pxException()), 12);

    const ToolRun second = RunSiteTool();
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("(kept as it was)"), std::string::npos) << second.output;
    EXPECT_EQ(Rows(pxTimeInterval()), 4);
    EXPECT_EQ(Rows(pxException()), 12);
}

TEST(SiteTool, TakesTheSiteFolderAsItsArgument) {
    test::TempSite site;
    const auto folder = site.root() / "elsewhere";
    const ToolRun run = RunSiteTool(folder.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "PRAXON32.INI"));
    EXPECT_TRUE(std::filesystem::exists(folder / "c" / "Orvessa" / "Data" / "except.db"));
    EXPECT_FALSE(std::filesystem::exists(site.ini()));
    EXPECT_NE(RunSiteTool("-h").status, 0);
}
