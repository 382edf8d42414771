#pragma once
// Faults that ordinary input cannot reach (an index outside a table's fields, memory that
// cannot be had) stop the program with a message naming the module and the failed condition,
// so the log says where the program gave up.

// Prints "Assertion failed: <expression>, module <module>" to stderr and aborts.
[[noreturn]] void stopOnAssertion(const char *module, const char *expression);

// MODULE_ASSERT("pxclass", index < fieldCount): stops unless the condition holds.
#define MODULE_ASSERT(module, condition) \
    ((condition) ? static_cast<void>(0) : stopOnAssertion((module), #condition))
