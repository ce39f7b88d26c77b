// The current world's preference store behind static calls.
#include "engine/platform/Prefs.h"

#include "engine/platform/Application.h"
#include "engine/run/World.h"

namespace zel {

// The store opens its file while this module is constructed, so the Application's data folder must
// be settled by then.
Prefs::Prefs(World& world) : WorldModule(world), store_(world.Module<Application>().dataFolder()) {}

Prefs& Prefs::Current() {
    return World::Current().Module<Prefs>();
}

// The world is looked up on each call and no store is cached, so the calls follow a change of
// current world.
int Prefs::GetInt(std::string_view key, int defaultValue) {
    return Current().store_.GetInt(key, defaultValue);
}
bool Prefs::HasKey(std::string_view key) {
    return Current().store_.HasKey(key);
}
bool Prefs::SetInt(std::string_view key, int value) {
    return Current().store_.SetInt(key, value);
}
bool Prefs::DeleteKey(std::string_view key) {
    return Current().store_.DeleteKey(key);
}
bool Prefs::DeleteAll() {
    return Current().store_.DeleteAll();
}
bool Prefs::Save() {
    return Current().store_.Save();
}

}  // namespace zel
