// The zelvora executable: command line, then a world running the chosen scene.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/run/World.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    zel::World world;
    world.Step(1.0f / 60.0f, 1);
    return 0;
}
