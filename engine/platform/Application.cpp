// Links, identifiers, frame rate and the data folder.
#include "engine/platform/Application.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/run/World.h"

namespace zel {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// and a plain char may be negative for bytes above 0x7f.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The link as it may appear in a log line: control characters shown as \xNN.
std::string Printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            // Room for the backslash, the x, two hex digits and the terminating null. A newline in
            // the link comes out as \x0a, so the link cannot break the log line in two.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Accepts the 8-4-4-4-12 form that NewDeviceId writes: 36 characters with dashes at 8, 13, 18 and
// 23 and hex digits of either case elsewhere. The version and variant bits are not checked.
bool ValidDeviceId(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::string NewDeviceId() {
    std::random_device rd;
    unsigned char b[16];
    // Four draws of 32 bits fill the 16 bytes, the low byte of each draw first.
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    // Keeps the low four bits and sets the high ones to 4: 0xab becomes 0x4b, so the third group
    // starts with 4.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
    // Keeps six random bits under the top bits 10: 0xff becomes 0xbf, so the fourth group starts
    // with 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating null.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

}  // namespace

Application::Application(World& world)
    : WorldModule(world), dataFolder_(ResolveDataFolder(world.options().dataDir)) {
    // The listener captures this, so the destructor has to remove it by the id kept here. Inside
    // the lambda, this-> is needed because the constructor's parameter hides the world() accessor.
    quitListener_ = PlatformEvents::AddListener([this](const SDL_Event& e) {
        if (e.type == SDL_QUIT) this->world().quitRequested = true;
    });
}

Application::~Application() {
    PlatformEvents::RemoveListener(quitListener_);
}

std::filesystem::path Application::CacheFolder(const World& world) {
    const Application* app = world.FindModule<Application>();
    return app && !app->dataFolder().empty() ? app->dataFolder() / "cache"
                                             : std::filesystem::path();
}

Application& Application::Current() {
    return World::Current().Module<Application>();
}

// An empty result is a valid state: DeviceId then keeps its id in memory and CacheFolder returns
// an empty path.
std::filesystem::path Application::ResolveDataFolder(const std::filesystem::path& overrideDir) {
    std::filesystem::path dir = overrideDir;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // Only a variable that is set but empty is handled here; an unset one goes on to
        // SDL_GetPrefPath.
        if (xdg && !*xdg) {
            // SDL would take an empty XDG_DATA_HOME for the filesystem root.
            if (!home || !*home) {
                Log::Error(
                    "no per-user data folder (HOME is not set); stored data is kept in "
                    "memory only: pass --data-dir");
                return {};
            }
            dir = std::filesystem::path(home) / ".local/share/zelvora/zelvora";
        } else if (char* p = SDL_GetPrefPath("zelvora", "zelvora")) {
            // The path is copied into dir before SDL's string is freed.
            dir = p;
            SDL_free(p);
        } else {
            Log::Error(std::string("no per-user data folder (") + SDL_GetError() +
                       "); stored data is kept in memory only: pass --data-dir");
            return {};
        }
    }
    // The error_code form reports instead of throwing. After a failure the path is still returned,
    // so later reads and writes there report their own errors.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("cannot create the data folder " + dir.string() + ": " + ec.message());
    return dir;
}

bool Application::IsOpenableURL(std::string_view url, std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    // The unsigned type matters: bytes from 0x80 up, as in UTF-8 text, pass this test, while as
    // negative chars they would count as below 0x20 and be refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return refuse("it holds a space or control character");
    size_t colon = url.find(':');
    // Refusing a colon at 0 also guarantees that scheme[0] exists below.
    if (colon == std::string_view::npos || colon == 0) return refuse("it has no scheme");
    std::string_view scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return refuse("malformed scheme");
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return refuse("malformed scheme");
    std::string s = Lower(scheme);
    std::string_view rest = url.substr(colon + 1);
    if (s == "mailto") {
        if (rest.empty()) return refuse("mailto link without an address");
        return true;
    }
    if (s != "http" && s != "https")
        return refuse("scheme \"" + std::string(scheme) + "\" is not http, https or mailto");
    if (rest.substr(0, 2) != "//") return refuse("web link without \"//\" and a host");
    // The authority ends at the first '/', '?' or '#'. For "//user@host:80/x" that is index 14, so
    // 12 characters are taken: "user@host:80". When none is found, npos - 2 is still longer than
    // any link and substr takes the rest.
    std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // The last '@' ends the user part, so "a@b@host" has the host "host".
    size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    // Drop the port; a bracketed IPv6 host keeps its colons.
    host = host.substr(0, host.starts_with('[') ? host.find(']') + 1 : host.find(':'));
    // "[::1]:80" has been cut to "[::1]" by now. A bracket that is never closed has already given
    // an empty host, because npos + 1 wraps to 0; an empty pair is made to end the same way.
    if (host == "[]") host = {};
    if (host.empty()) return refuse("web link without a host");
    return true;
}

bool Application::OpenURL(std::string_view url) {
    Application& app = Current();
    std::string reason;
    if (!IsOpenableURL(url, &reason)) {
        Log::Warning("refused to open the link \"" + Printable(url) + "\": " + reason);
        return false;
    }
    // Recorded before the launch, so openedURLs also holds accepted links that then failed to
    // open. The stored std::string also supplies the null-terminated text SDL needs, which a
    // string_view does not promise.
    app.openedURLs_.emplace_back(url);
    // A launcher that was set comes before the headless check, so it is called in headless worlds
    // too.
    if (app.launcher_) return app.launcher_(app.openedURLs_.back());
    if (app.world().options().headless) {
        Log::Info("headless: not launching " + std::string(url));
        return true;
    }
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL reports a launch even when xdg-open is missing, and then nothing opens.
    const char* path = std::getenv("PATH");
    if (!HasLinkHandler(path ? path : "")) {
        Log::Warning("cannot open the link " + std::string(url) + ": no xdg-open on this system");
        return false;
    }
#endif
    // 0 means a handler was launched, not that the link opened.
    if (SDL_OpenURL(app.openedURLs_.back().c_str()) != 0) {
        Log::Warning("cannot open the link " + std::string(url) + ": " + SDL_GetError());
        return false;
    }
    return true;
}

// Walks the list one entry at a time. In "/usr/bin:/bin" the first entry ends at 8 and the next
// starts at 9; the last ends at 13, the size, so start becomes 14 and the loop stops. Empty
// entries are skipped.
bool Application::HasLinkHandler(std::string_view searchPath) {
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos) end = searchPath.size();
        std::string_view dir = searchPath.substr(start, end - start);
        if (!dir.empty()) {
            std::error_code ec;
            const std::filesystem::path candidate = std::filesystem::path(dir) / "xdg-open";
            // status follows symbolic links, so a link to an executable file counts. One execute
            // bit of the three is enough.
            const auto st = std::filesystem::status(candidate, ec);
            if (!ec && std::filesystem::is_regular_file(st) &&
                (st.permissions() &
                 (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                  std::filesystem::perms::others_exec)) != std::filesystem::perms::none)
                return true;
        }
        start = end + 1;
    }
    return false;
}

const std::string& Application::identifier() {
    return Current().world().settings().applicationIdentifier;
}

const std::string& Application::deviceUniqueIdentifier() {
    return Current().DeviceId();
}

// The id is settled once per run and then served from deviceId_. A missing file, or a damaged one
// that was copied aside, leads to a new id being stored; the other failures give an id for this
// run and leave the file as it is.
const std::string& Application::DeviceId() {
    if (!deviceId_.empty()) return deviceId_;
    if (dataFolder_.empty()) {
        deviceId_ = NewDeviceId();
        return deviceId_;
    }
    const std::filesystem::path path = dataFolder_ / kDeviceIdFile;
    std::string text, error;
    switch (AtomicFile::Read(path, kMaxDeviceIdBytes, text, error)) {
        case AtomicFile::ReadStatus::Ok: {
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // The stored file ends in a newline, so line ends had to be stripped first for the
            // exact length test to pass. Lowering makes an id typed in capitals equal to its usual
            // form.
            if (ValidDeviceId(text)) {
                deviceId_ = Lower(text);
                return deviceId_;
            }
            // += extends the file name where / would add a folder: "device-id" becomes
            // "device-id.corrupt". The copy must succeed before the write at the end of this
            // method replaces the original.
            std::filesystem::path aside = path;
            aside += ".corrupt";
            std::string err2;
            if (!AtomicFile::Write(aside, text, err2)) {
                // Keep the damaged file rather than replace the only copy of the old id.
                Log::Error("device id file " + path.string() +
                           " is damaged and cannot be kept aside (" + err2 +
                           "); using a new id for this run only");
                deviceId_ = NewDeviceId();
                return deviceId_;
            }
            Log::Error("device id file " + path.string() + " is damaged; kept as " +
                       aside.string() + " and replaced by a new id");
            break;
        }
        case AtomicFile::ReadStatus::Missing:
            break;
        // The file exists or may exist and could still hold a good id, so nothing is written over
        // it. A file above kMaxDeviceIdBytes also ends here, as Failed.
        case AtomicFile::ReadStatus::Denied:
        case AtomicFile::ReadStatus::Failed:
            Log::Error("device id: " + error + "; using a new id for this run only");
            deviceId_ = NewDeviceId();
            return deviceId_;
    }
    deviceId_ = NewDeviceId();
    // If this fails, the new id still serves for the rest of the run.
    if (!AtomicFile::Write(path, deviceId_ + "\n", error))
        Log::Error("device id not stored (" + error + "); it will change at the next start");
    return deviceId_;
}

int Application::targetFrameRate() {
    return Current().targetFrameRate_;
}
void Application::SetTargetFrameRate(int fps) {
    Current().targetFrameRate_ = fps;
}
// Raises the same flag as the SDL_QUIT listener; nothing is stopped here.
void Application::Quit() {
    Current().world().quitRequested = true;
}

// 60 gives about 0.0167 s. The test keeps zero out of the division and negative rates from giving
// a negative interval.
float Application::targetFrameInterval() const {
    return targetFrameRate_ > 0 ? 1.0f / static_cast<float>(targetFrameRate_) : 0.0f;
}

}  // namespace zel
