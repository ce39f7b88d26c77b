// Shared by the fuzz targets: one headless world on the shipped content, made on first use and
// kept for the whole run, with log lines kept off the terminal (the fuzzer's own output counts).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/RegisterAllTypes.h"
#include "engine/core/Log.h"
#include "engine/run/World.h"

namespace zel::fuzz {

inline World& TheWorld() {
    // Never destroyed: the engine's own statics (global shader properties) go first at exit.
    static World* world = [] {
        // Above every level: nothing is printed, sinks still see each line.
        Log::SetPrintLevel(static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1));
        RegisterAllTypes();  // the game rooms too: shipped content reaches their components
        WorldOptions o;
        o.contentRoot = std::filesystem::path(ZEL_SOURCE_DIR) / "content";
        o.dataDir =
            std::filesystem::temp_directory_path() / ("zelvora-fuzz-" + std::to_string(::getpid()));
        o.headless = true;
        return new World(o);
    }();
    return *world;
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A property the target checks on every input; a broken one is a finding like a crash.
inline void Require(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace zel::fuzz
