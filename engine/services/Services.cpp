// Builds the local service backends on the world's data folder.
#include "engine/services/Services.h"

#include "engine/platform/Application.h"
#include "engine/run/World.h"
#include "engine/services/JsonLinesRecorder.h"
#include "engine/services/LocalGameAnalytics.h"
#include "engine/services/LocalPublisherAnalytics.h"
#include "engine/services/LocalSocialNetwork.h"

namespace zel {

// Chooses where service calls are kept, in memory or in a log file, and builds the three local
// services on that recorder. The services hold plain pointers to it, so they are destroyed before
// it is replaced or released. Input polls the social network, which lets its start-up complete.
Services::Services(World& world) : WorldModule(world, module_order::kServices) {
    const auto& folder = world.Module<Application>().dataFolder();
    if (folder.empty())
        recorder_ = std::make_unique<MemoryRecorder>();  // no data folder: already reported
    else
        recorder_ = std::make_unique<JsonLinesRecorder>(folder / kLogFile);
    BuildLocalLayers();
}

// The layers point at the recorder, so they go first.
Services::~Services() {
    social_.reset();
    publisherAnalytics_.reset();
    gameAnalytics_.reset();
}

Services& Services::Current() {
    return World::Current().Module<Services>();
}

void Services::BuildLocalLayers() {
    // The old social network removes its platform listener before the new one adds its own.
    social_.reset();
    gameAnalytics_ = std::make_unique<LocalGameAnalytics>(*recorder_);
    publisherAnalytics_ = std::make_unique<LocalPublisherAnalytics>(*recorder_);
    social_ = std::make_unique<LocalSocialNetwork>(*recorder_);
}

MemoryRecorder& Services::UseMemoryRecorder() {
    auto memory = std::make_unique<MemoryRecorder>();
    // Taken before the move; the object stays where it is, so the reference holds for as long as
    // this recorder is installed.
    MemoryRecorder& m = *memory;
    gameAnalytics_.reset();
    publisherAnalytics_.reset();
    social_.reset();
    recorder_ = std::move(memory);
    // This also drops services installed through the setters, and the new social network starts
    // uninitialized.
    BuildLocalLayers();
    return m;
}

void Services::Input() {
    social_->Poll();
}

}  // namespace zel
