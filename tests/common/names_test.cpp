/*
 * Pins fixed positions in ProgramTable and IniVocabulary to their texts, so a row added or moved
 * shows up as a mismatch at a known index. The last case switches ProgramTable to another set of
 * names and does not switch it back, so the order of calls matters.
 */
#include "common/names.h"

#include <gtest/gtest.h>
#include <string>

using namespace orvessa;

TEST(NameTables, FilledEntriesRepeatTheirSources) {
    EXPECT_STREQ(ProgramTable[18], "Convert");
    EXPECT_STREQ(ProgramTable[21], "Report Manager");
    // Entries 23 to 29 must equal entries 1 to 7; the last pass, i = 6, compares 29 with 7.
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(ProgramTable[23 + i], ProgramTable[1 + i]) << "entry " << 23 + i;
}

TEST(NameTables, IndicesThatProgramsShare) {
    struct Case { int index; const char *text; };
    const Case program[] = {{0, "PRAXON32.INI"}, {14, "kindrel32.EXE"}, {20, "IOServerWindow"}, {33, "IOServer"},
                            {41, ""}, {45, "CommandDialog"}};
    for (const auto &c : program)
        EXPECT_STREQ(ProgramTable[c.index], c.text) << c.index;
    const Case vocabulary[] = {{4, "Network"}, {24, "ServerName"}, {36, "AutoArchive TimeOfDay"}, {46, "Show Limited Use"},
                               {54, "Enabled"}, {57, "<Always>"}, {68, "<Tamper Closed>"}, {74, "Valid Access"},
                               {75, "wm_kindrel"}};
    for (const auto &c : vocabulary)
        EXPECT_STREQ(IniVocabulary[c.index], c.text) << c.index;
    // The named indices must lead to the same texts as the literal 4 and 24 above.
    EXPECT_STREQ(IniVocabulary[IV_Network], "Network");
    EXPECT_STREQ(IniVocabulary[IV_ServerName], "ServerName");
    EXPECT_STREQ(ProgramTable[PT_SemCommandDialog], "CommandDialog");
}

TEST(NameTables, MonitoringClientBuildNamesItself) {
    // Read before the switch, which replaces this entry.
    EXPECT_STREQ(ProgramTable[10], "bravoc.EXE");
    UseMonitoringClientNames();
    EXPECT_STREQ(ProgramTable[10], "oskeln.EXE");
    EXPECT_STREQ(ProgramTable[37], "clientsem");
}
