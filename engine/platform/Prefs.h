// Stored preferences as gameplay code reaches them: `Prefs::GetInt("LevelNumber", 0)` acts on
// the current world's store, a file in its data folder (see PrefsStore).
#pragma once

#include <string_view>

#include "engine/platform/PrefsStore.h"
#include "engine/run/WorldModule.h"

namespace zel {

class Prefs : public WorldModule {
public:
    // Loads the store from the world's data folder (Application::dataFolder).
    explicit Prefs(World& world);

    PrefsStore& store() { return store_; }
    static Prefs& Current();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool HasKey(std::string_view key);
    // Each change is written at once; false when it could not be stored (logged).
    static bool SetInt(std::string_view key, int value);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    static bool Save();

private:
    PrefsStore store_;
};

}  // namespace zel
