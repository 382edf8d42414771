/*
 * A failed MODULE_ASSERT ends the process with a message giving the condition's source text and
 * the module; a true one simply returns.
 */
#include "common/assertion.h"

#include <gtest/gtest.h>

TEST(ModuleAssertDeathTest, NamesModuleAndCondition) {
    const int fieldCount = 3;
    const int index = 7;
    EXPECT_DEATH(MODULE_ASSERT("pxclass", index < fieldCount),
                 "Assertion failed: index < fieldCount, module pxclass");
    MODULE_ASSERT("pxclass", index > fieldCount); // holds: nothing happens
}
