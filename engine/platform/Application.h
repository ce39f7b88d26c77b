// The running application as gameplay sees it: opening links, the application and device
// identifiers, the target frame rate, quitting, and the per-user data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/WorldModule.h"

namespace zel {

class Application : public WorldModule {
public:
    static constexpr const char* kDeviceIdFile = "device-id";
    static constexpr size_t kMaxDeviceIdBytes = 4096;

    explicit Application(World& world);
    ~Application() override;
    static Application& Current();  // the current world's

    // The static calls below act on the current world, so gameplay code writes
    // `Application::OpenURL(url)`.

    // Opens `url` with the system's handler. Only http, https and mailto links are opened;
    // anything else is refused and logged. Headless worlds record the link without launching
    // anything. False when refused or when nothing could be launched.
    static bool OpenURL(std::string_view url);
    // What launches an accepted link; false when nothing opened it. The default launches the
    // system's handler (where the system has one); tests stand in for it.
    using Launcher = std::function<bool(const std::string& url)>;
    void SetLauncher(Launcher l) { launcher_ = std::move(l); }
    // Whether a desktop without a link handler would have one: on Linux desktops links open
    // through xdg-open, looked for along `searchPath` (a PATH list).
    static bool HasLinkHandler(std::string_view searchPath);
    // Whether OpenURL would accept `url`; `reason` says why not.
    static bool IsOpenableURL(std::string_view url, std::string* reason = nullptr);
    // The package identifier from the project settings.
    static const std::string& identifier();
    // A random id made on first use and kept in the data folder, apart from the preferences.
    static const std::string& deviceUniqueIdentifier();
    // Frames per second the app loop aims for; 0 or less means as fast as possible.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static void Quit();

    // The per-user data folder: `overrideDir` when not empty, else SDL's pref path for
    // ("zelvora", "zelvora"). Created when missing; empty (logged) when none can be found.
    static std::filesystem::path ResolveDataFolder(const std::filesystem::path& overrideDir);
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    // "<data folder>/cache" of `world`, for stored work made again when missing (font bakes,
    // parsed meshes); empty when the world has no application module or no data folder.
    static std::filesystem::path CacheFolder(const World& world);
    // Links accepted by OpenURL in this world, in order.
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // Seconds per frame for the app loop; 0 when uncapped.
    float targetFrameInterval() const;

private:
    const std::string& DeviceId();

    std::filesystem::path dataFolder_;
    std::vector<std::string> openedURLs_;
    Launcher launcher_;
    std::string deviceId_;
    int targetFrameRate_ = 60;
    int quitListener_ = 0;
};

}  // namespace zel
