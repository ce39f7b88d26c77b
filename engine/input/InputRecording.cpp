// The replay file: a line-based text, a header, one line per event, a checksum line at the end.
//
//   zelvora-replay 1
//   program 0.1.0
//   scene game
//   seed 42            (or "seed none")
//   screen 540 960
//   frames 3600
//   t 1 0.0166666675   (frame time from frame 1 on)
//   e 12 down mouse 0 0 0 270 480
//   check 9f0c...      (FNV-1a 64 of every byte before this line)
//
// Text keeps a file readable in a review of a failing run; floats are written with nine
// significant digits, which gives back the same 32-bit value.
#include "engine/input/InputRecording.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"

namespace zel {
namespace {

constexpr const char* kMagic = "zelvora-replay";

uint64_t Fnv1a(const char* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

const char* KindName(Input::ActionKind k) {
    switch (k) {
        case Input::ActionKind::Down:
            return "down";
        case Input::ActionKind::Move:
            return "move";
        case Input::ActionKind::Up:
            return "up";
        case Input::ActionKind::Scroll:
            return "scroll";
    }
    return "?";
}

bool KindFrom(const std::string& s, Input::ActionKind& k) {
    if (s == "down")
        k = Input::ActionKind::Down;
    else if (s == "move")
        k = Input::ActionKind::Move;
    else if (s == "up")
        k = Input::ActionKind::Up;
    else if (s == "scroll")
        k = Input::ActionKind::Scroll;
    else
        return false;
    return true;
}

std::string Float(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Reads whitespace-separated words of one line; every read reports failure instead of throwing.
struct Words {
    std::istringstream in;
    explicit Words(const std::string& line) : in(line) {}
    bool Word(std::string& w) { return static_cast<bool>(in >> w); }
    template <class T>
    bool Number(T& v) {
        std::string w;
        if (!(in >> w)) return false;
        if constexpr (std::is_floating_point_v<T>) {
            char* end = nullptr;
            double d = std::strtod(w.c_str(), &end);
            if (end != w.c_str() + w.size()) return false;
            v = static_cast<T>(d);
            return true;
        } else {
            auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
            return ec == std::errc() && p == w.data() + w.size();
        }
    }
    bool AtEnd() {
        std::string rest;
        return !(in >> rest);
    }
};

}  // namespace

void InputRecording::Attach(World& world) {
    programVersion = ZEL_VERSION;
    screenWidth = Screen::width();
    screenHeight = Screen::height();
    World* w = &world;
    world.Module<Input>().SetActionObserver([this, w](const Input::Action& a) {
        events.push_back({w->time.frameCount, a});
    });
}

void InputRecording::NoteFrame(long frame, float seconds) {
    if (frameTimes.empty() || frameTimes.back().seconds != seconds)
        frameTimes.push_back({frame, seconds});
    frames = frame;
}

float InputRecording::FrameSeconds(long frame) const {
    float s = frameTimes.empty() ? 1.0f / 60.0f : frameTimes.front().seconds;
    for (const FrameTime& t : frameTimes) {
        if (t.frame > frame) break;
        s = t.seconds;
    }
    return s;
}

void InputRecording::Feed(Input& input, long frame, size_t& cursor) const {
    while (cursor < events.size() && events[cursor].frame < frame) ++cursor;
    for (; cursor < events.size() && events[cursor].frame == frame; ++cursor)
        input.InjectAction(events[cursor].action);
}

std::string InputRecording::Serialize() const {
    std::string s;
    s += std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n";
    s += "program " + (programVersion.empty() ? std::string(ZEL_VERSION) : programVersion) + "\n";
    s += "scene " + (scene.empty() ? std::string("-") : scene) + "\n";
    s += hasSeed ? "seed " + std::to_string(seed) + "\n" : std::string("seed none\n");
    s += "screen " + std::to_string(screenWidth) + " " + std::to_string(screenHeight) + "\n";
    s += "frames " + std::to_string(frames) + "\n";
    for (const FrameTime& t : frameTimes)
        s += "t " + std::to_string(t.frame) + " " + Float(t.seconds) + "\n";
    for (const Event& e : events) {
        const Input::Action& a = e.action;
        s += "e " + std::to_string(e.frame) + " " + KindName(a.kind) + " " +
             (a.mouse ? "mouse" : "finger") + " " + std::to_string(a.button) + " " +
             std::to_string(a.touchId) + " " + std::to_string(a.fingerId) + " " + Float(a.pos.x) +
             " " + Float(a.pos.y) + "\n";
    }
    char check[40];
    std::snprintf(check, sizeof check, "check %016" PRIx64 "\n", Fnv1a(s.data(), s.size()));
    return s + check;
}

bool InputRecording::Parse(const std::string& text, const std::string& fileName,
                           std::string& error) {
    const std::string where = "replay file '" + fileName + "'";
    // The checksum comes first: a damaged file is reported as damaged, whatever it now says.
    size_t checkAt = text.rfind("\ncheck ");
    if (checkAt == std::string::npos) {
        error = where + " is damaged or cut short: its closing check line is missing";
        if (text.rfind(kMagic, 0) != 0) error = where + " is not a zelvora replay";
        return false;
    }
    ++checkAt;
    {
        Words w(text.substr(checkAt));
        std::string word, hex;
        uint64_t stored = 0;
        bool ok = w.Word(word) && w.Word(hex) && w.AtEnd() && hex.size() == 16;
        if (ok) {
            auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), stored, 16);
            ok = ec == std::errc() && p == hex.data() + hex.size();
        }
        if (!ok || stored != Fnv1a(text.data(), checkAt))
            return error = where + " is damaged: its content does not match its check line", false;
    }

    InputRecording r;
    std::istringstream lines(text.substr(0, checkAt));
    std::string line;
    int lineNo = 0;
    auto bad = [&](const std::string& what) {
        error = where + ", line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // The header, in its fixed order.
    const char* header[] = {kMagic, "program", "scene", "seed", "screen", "frames"};
    for (const char* key : header) {
        ++lineNo;
        if (!std::getline(lines, line)) return bad(std::string("expected '") + key + "'");
        Words w(line);
        std::string word;
        if (!w.Word(word) || word != key) {
            if (lineNo == 1) return error = where + " is not a zelvora replay", false;
            return bad(std::string("expected '") + key + "'");
        }
        bool ok = true;
        if (word == kMagic) {
            int version = 0;
            if (!w.Number(version) || !w.AtEnd()) return bad("unreadable format version");
            if (version != kFormatVersion)
                return error = where + " has format version " + std::to_string(version) +
                               "; this program reads version " + std::to_string(kFormatVersion),
                       false;
        } else if (word == "program") {
            ok = w.Word(r.programVersion) && w.AtEnd();
            if (ok && r.programVersion != ZEL_VERSION)
                return error = where + " was recorded by zelvora " + r.programVersion +
                               "; this is zelvora " + ZEL_VERSION +
                               " and would not play it back the same",
                       false;
        } else if (word == "scene") {
            ok = w.Word(r.scene) && w.AtEnd();
            if (r.scene == "-") r.scene.clear();
        } else if (word == "seed") {
            std::string v;
            ok = w.Word(v) && w.AtEnd();
            if (ok && v != "none") {
                auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r.seed);
                ok = ec == std::errc() && p == v.data() + v.size();
                r.hasSeed = true;
            }
        } else if (word == "screen") {
            ok = w.Number(r.screenWidth) && w.Number(r.screenHeight) && w.AtEnd() &&
                 r.screenWidth > 0 && r.screenHeight > 0;
        } else if (word == "frames") {
            ok = w.Number(r.frames) && w.AtEnd() && r.frames >= 0;
        }
        if (!ok) return bad(std::string("unreadable '") + key + "' line");
    }
    long lastFrame = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        Words w(line);
        std::string word;
        if (!w.Word(word)) return bad("empty line");
        if (word == "t") {
            FrameTime t{};
            if (!w.Number(t.frame) || !w.Number(t.seconds) || !w.AtEnd() || t.seconds < 0 ||
                t.frame < 1 || (!r.frameTimes.empty() && t.frame <= r.frameTimes.back().frame))
                return bad("a frame time must read 't FRAME SECONDS' with frames increasing");
            r.frameTimes.push_back(t);
        } else if (word == "e") {
            Event e{};
            std::string kind, device;
            if (!w.Number(e.frame) || !w.Word(kind) || !w.Word(device) ||
                !w.Number(e.action.button) || !w.Number(e.action.touchId) ||
                !w.Number(e.action.fingerId) || !w.Number(e.action.pos.x) ||
                !w.Number(e.action.pos.y) || !w.AtEnd())
                return bad("an event must read 'e FRAME KIND DEVICE BUTTON TOUCH FINGER X Y'");
            if (!KindFrom(kind, e.action.kind))
                return bad("unknown event kind '" + kind + "' (down, move, up or scroll)");
            if (device != "mouse" && device != "finger")
                return bad("unknown device '" + device + "' (mouse or finger)");
            e.action.mouse = device == "mouse";
            if (e.frame < lastFrame || e.frame < 1 || e.frame > r.frames)
                return bad("event frame " + std::to_string(e.frame) +
                           " is out of order or outside the run's frames");
            lastFrame = e.frame;
            r.events.push_back(e);
        } else {
            return bad("unknown line '" + word + "'");
        }
    }
    *this = std::move(r);
    return true;
}

bool InputRecording::Save(const std::filesystem::path& path, std::string& error) const {
    if (!AtomicFile::Write(path, Serialize(), error)) {
        error = "replay file '" + path.string() + "' not written: " + error;
        return false;
    }
    return true;
}

bool InputRecording::Load(const std::filesystem::path& path, std::string& error) {
    std::string text;
    switch (AtomicFile::Read(path, kMaxFileBytes, text, error)) {
        case AtomicFile::ReadStatus::Ok:
            return Parse(text, path.string(), error);
        case AtomicFile::ReadStatus::Missing:
            error = "replay file '" + path.string() + "' does not exist";
            return false;
        case AtomicFile::ReadStatus::Denied:
        case AtomicFile::ReadStatus::Failed:
            error = "replay file '" + path.string() + "' cannot be read: " + error;
            return false;
    }
    return false;
}

}  // namespace zel
