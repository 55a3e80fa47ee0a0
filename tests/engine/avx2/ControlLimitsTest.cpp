// ControlLimitsTest's checks compiled as the engine's AVX2 build is (see tests/CMakeLists.txt),
// run where the CPU has AVX2 and FMA.
#define CONTROL_LIMITS_SUITE ControlLimitsAvx2
#define CONTROL_LIMITS_CPU_RUNS_THEM (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
#include "../ControlLimitsTest.cpp"
