// The command line of the zelvora executable, parsed into plain options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct Options {
    std::string scene;  // empty: the default scene
    bool headless = false;
    bool nullRenderer = false;
    int frames = -1;  // -1: run until quit
    bool autoplay = false;
    std::string screenshot;
    std::string dataDir;
    bool hasSeed = false;
    uint32_t seed = 0;
    bool gizmos = false;
    std::string record;  // write the run's input here
    std::string replay;  // feed this recorded input instead of the devices
    bool stateHash = false;
    bool help = false;
    bool version = false;
};

class CommandLine {
public:
    // False with a one-line message ("unknown flag '--x'") for unknown or malformed flags.
    static bool Parse(const std::vector<std::string>& args, Options& out, std::string& error);
    static bool Parse(int argc, char** argv, Options& out, std::string& error);
    // The usage text: a synopsis line, then one line per flag.
    static std::string Usage();
    // The scene names --scene accepts.
    static const std::vector<std::string>& SceneNames();
};

}  // namespace zel
