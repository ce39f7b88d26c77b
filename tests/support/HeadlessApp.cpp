// The headless test fixture.
#include "support/HeadlessApp.h"

#include <unistd.h>

#include <atomic>
#include <cmath>

namespace zel::test {

// Makes temporary folders whose names join the process id and a counter, so parallel test runs
// don't collide, and headless worlds that use one unless given a data folder.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zelvora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

HeadlessApp::HeadlessApp() : HeadlessApp(WorldOptions{}) {}

HeadlessApp::HeadlessApp(WorldOptions options) {
    if (options.dataDir.empty()) options.dataDir = data_.path();
    options.headless = true;
    world_ = std::make_unique<World>(std::move(options));
}

void HeadlessApp::RunFor(float seconds, float frameTime) {
    // Rounded, so 0.5 s at 0.01 gives 50 frames even if the float quotient falls just short.
    int frames = static_cast<int>(std::lround(seconds / frameTime));
    Step(frameTime, frames);
}

}  // namespace zel::test
