#pragma once
// Benchmarks come in pairs named "<case>/ours" and "<case>/baseline" (any arguments after
// the case name are kept). The shared main runs them all and then prints, for each pair,
// ours / baseline in CPU time (the figure to compare across machines) and in real time (the
// one that counts where a server does the work). With --benchmark_repetitions=N each side's
// median run (by CPU time; its real time from the same run) is held against the other's.
