#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "tests/support/temp_site.h"
#include "tests/tools/orvessa-site/site_tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace orvessa;
using test::RunSiteTool;
using test::ToolRun;

namespace {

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
    const ToolRun run = RunSiteTool({folder.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(folder / "PRAXON32.INI"));
    EXPECT_TRUE(std::filesystem::exists(folder / "c" / "Orvessa" / "Data" / "except.db"));
    EXPECT_FALSE(std::filesystem::exists(site.ini()));
    EXPECT_NE(RunSiteTool({"-h"}).status, 0);
}
