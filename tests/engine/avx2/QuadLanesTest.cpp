// QuadLanesTest's checks compiled as the engine's AVX2 build is (see tests/CMakeLists.txt), run
// where the CPU has AVX2 and FMA.
#define QUAD_LANES_SUITE QuadLanesAvx2
#define QUAD_LANES_CPU_RUNS_THEM (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
#include "../QuadLanesTest.cpp"
