// The main of every benchmark program: the component classes first, as in the game's own main.
#include <benchmark/benchmark.h>

#include "app/RegisterAllTypes.h"

int main(int argc, char** argv) {
    zel::RegisterAllTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
