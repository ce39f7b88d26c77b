// The replay file: JSON lines, a header object, one object per frame-time change and per event,
// and a closing check line.
//
//   {"format":"zelvora-replay","version":2,"program":"0.1.0","scene":"game","seed":42,
//    "screen":[540,960],"frames":3600,"prefs":{"LevelNumber":19,"Sound":1}}   (one line)
//   {"t":1,"seconds":0.01666666753590107}      frame time from frame 1 on
//   {"e":12,"kind":"down","device":"mouse","button":0,"touch":0,"finger":0,"x":270.0,"y":480.0}
//   {"check":"9f0c..."}                        FNV-1a 64 of every byte before this line
//
// Text keeps a file readable in a review of a failing run; floats are written as the shortest
// text of their double, which gives back the same 32-bit value. Every number is checked against
// its range on the way in, so nothing non-finite or out of range reaches the world.
#include "engine/input/InputRecording.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Hash.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"

namespace zel {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Records the pointer events and frame times of a run, writes them as checked text, and feeds them
// back. While recording, Attach stores each action the input module applies and NoteFrame stores
// changes in frame time; Serialize and Save turn these into a file. Load and Parse test the
// version, then the check line, then each line's fields, and replace the recording only when all
// of that passes. During a replay, FrameSeconds and Feed give back each frame's time and events,
// and both rely on the frame order that Parse enforces.
constexpr const char* kFormat = "zelvora-replay";
// The first line of the version 1 files, which were plain text.
constexpr const char* kTextMagic = "zelvora-replay ";

// These names are the file's vocabulary and must match those in KindFrom, or saved files would not
// load.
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

// The hash is padded to 16 hex digits, so the line is 29 characters long and fits the buffer with
// its terminator. Parse compares the whole line as text, so spacing and letter case count too.
std::string CheckLine(std::string_view body) {
    char line[40];
    std::snprintf(line, sizeof line, "{\"check\":\"%016" PRIx64 "\"}\n", hash::Fnv1a64Of(body));
    return line;
}

// A number as a message shows it: whole numbers without a fraction.
std::string Shown(const Json& v) {
    // Nine significant digits show 0.01666666753590107 as 0.0166666675, and a limit of 1000000.0
    // as 1000000.
    if (v.is_number_float()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", v.get<double>());
        return buf;
    }
    return v.dump();
}

// One line's object, read field by field; the first fault is kept as the line's message.
class Line {
public:
    // Keeps references to both arguments, so the object and the message must outlive it.
    Line(const Json& object, std::string& fault) : j_(object), fault_(fault) {}

    // Every key of the line must be one of `known`: a misspelt key is refused, not skipped.
    bool OnlyKeys(std::initializer_list<const char*> known) {
        for (const auto& [key, value] : j_.items()) {
            bool ok = false;
            for (const char* k : known) ok = ok || key == k;
            if (!ok) return Fail("unknown key '" + key.substr(0, 64) + "'");
        }
        return true;
    }
    const Json* Find(const char* key) {
        auto it = j_.find(key);
        if (it == j_.end()) return Fail(std::string("'") + key + "' is missing"), nullptr;
        return &*it;
    }
    bool Text(const char* key, std::string& out) {
        const Json* v = Find(key);
        if (!v) return false;
        if (!v->is_string()) return Fail(std::string("'") + key + "' must be a text");
        out = v->get<std::string>();
        return true;
    }
    template <class T>
    bool Whole(const char* key, long long min, long long max, T& out) {
        const Json* v = Find(key);
        return v && WholeValue(key, *v, min, max, out);
    }
    template <class T>
    bool WholeValue(const std::string& what, const Json& v, long long min, long long max, T& out) {
        bool ok = false;
        long long n = 0;
        // Unsigned values are tested first because the library's integer test accepts them too.
        // Comparing before the cast keeps 18446744073709551615 from turning into -1 and passing a
        // range that allows negatives. A value written as 12.0 is a float and is refused. The
        // maximum must not be negative.
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            ok = u <= static_cast<uint64_t>(max);
            n = static_cast<long long>(u);
        } else if (v.is_number_integer()) {
            n = v.get<int64_t>();
            ok = true;
        }
        if (!ok || n < min || n > max)
            return Fail("'" + what + "' must be a whole number from " + std::to_string(min) +
                        " to " + std::to_string(max) + ", not " + Shown(v).substr(0, 64));
        out = static_cast<T>(n);
        return true;
    }
    bool Real(const char* key, float min, float max, float& out) {
        const Json* v = Find(key);
        if (!v) return false;
        // Text cannot spell nan, but a number too large for a double reads as infinity.
        double d = v->is_number() ? v->get<double>() : std::nan("");
        // A value of another type became nan above, so this one test refuses wrong types,
        // infinities and numbers out of range. It runs on the double, before narrowing to float.
        if (!std::isfinite(d) || d < min || d > max)
            return Fail(std::string("'") + key + "' must be a finite number from " + Shown(min) +
                        " to " + Shown(max) + ", not " +
                        (v->is_number() ? Shown(*v) : v->dump().substr(0, 64)));
        out = static_cast<float>(d);
        return true;
    }
    bool Fail(const std::string& what) {
        // Later faults do not replace the first, and returning false lets callers report and stop
        // in one statement.
        if (fault_.empty()) fault_ = what;
        return false;
    }

private:
    const Json& j_;
    std::string& fault_;
};

// The version 1 text files and other versions of this one get the version message, whatever
// their check line says; 0 when the first line names no replay version.
int VersionOf(const std::string& firstLine) {
    if (firstLine.rfind(kTextMagic, 0) == 0) {
        int v = 0;
        // "zelvora-replay 1" gives 1. With no number after the magic the result is -1, so the file
        // is still reported as another version; 0 would mean that no version was found.
        return std::sscanf(firstLine.c_str() + std::char_traits<char>::length(kTextMagic), "%d",
                           &v) == 1
                   ? v
                   : -1;
    }
    Json j;
    try {
        j = Json::parse(firstLine);
    } catch (const Json::exception&) {
        return 0;
    }
    // The null default stands in for a missing format, which then fails the comparison. The clamp
    // makes the number fit an int: -7 becomes -1 and 5000000000 becomes 1073741824.
    if (j.is_object() && j.value("format", Json()) == kFormat && j.contains("version") &&
        j["version"].is_number_integer())
        return static_cast<int>(std::clamp<int64_t>(j["version"].get<int64_t>(), -1, 1 << 30));
    return 0;
}

}  // namespace

// The observer holds pointers to this recording and to the world, so both must stay in place while
// it is installed. Each event is stamped with the frame in which it is applied.
void InputRecording::Attach(World& world) {
    programVersion = ZEL_VERSION;
    screenWidth = Screen::width();
    screenHeight = Screen::height();
    World* w = &world;
    world.Module<Input>().SetActionObserver([this, w](const Input::Action& a) {
        events.push_back({w->time.frameCount, a});
    });
}

// Stores a time only when it changes: frames 1 to 3 at 1/60 s and frame 4 at 1/30 s make two
// entries, for frames 1 and 4. A negative or nan time is stored as 0. Call it in frame order,
// since Parse refuses frame times that do not increase.
void InputRecording::NoteFrame(long frame, float seconds) {
    // What the file can hold; the world clamps a frame far below the top anyway.
    seconds = seconds >= 0.0f ? std::min(seconds, kMaxFrameSeconds) : 0.0f;
    if (frameTimes.empty() || frameTimes.back().seconds != seconds)
        frameTimes.push_back({frame, seconds});
    frames = frame;
}

// Finds the last change at or before the frame: with entries for frames 1 and 4, frame 3 uses the
// first and frame 9 the second. A frame before the first entry uses that entry, and a recording
// without entries gives 1/60 s.
float InputRecording::FrameSeconds(long frame) const {
    float s = frameTimes.empty() ? 1.0f / 60.0f : frameTimes.front().seconds;
    for (const FrameTime& t : frameTimes) {
        if (t.frame > frame) break;
        s = t.seconds;
    }
    return s;
}

// The caller keeps the cursor between calls, so a replay walks the events once. It only moves
// forward, so ask for frames in increasing order; events of skipped frames are passed over. Call
// this before the frame's input phase, which applies what is queued here.
void InputRecording::Feed(Input& input, long frame, size_t& cursor) const {
    while (cursor < events.size() && events[cursor].frame < frame) ++cursor;
    for (; cursor < events.size() && events[cursor].frame == frame; ++cursor)
        input.InjectAction(events[cursor].action);
}

std::string InputRecording::WithCheckLine(std::string body) {
    // The newline is part of the hashed text, because Parse hashes everything up to the start of
    // the last line.
    if (!body.empty() && body.back() != '\n') body += '\n';
    return body + CheckLine(body);
}

std::string InputRecording::Serialize() const {
    // The ordered type writes keys in the order they are set. The format must stay first, because
    // Parse knows a damaged header by its opening text.
    OrderedJson header;
    header["format"] = kFormat;
    header["version"] = kFormatVersion;
    header["program"] = programVersion.empty() ? std::string(ZEL_VERSION) : programVersion;
    header["scene"] = scene;
    // Null marks a run without a seed, which keeps it apart from seed 0.
    header["seed"] = hasSeed ? OrderedJson(seed) : OrderedJson(nullptr);
    header["screen"] = {screenWidth, screenHeight};
    header["frames"] = frames;
    header["prefs"] = OrderedJson::object();
    for (const auto& [key, value] : prefs) header["prefs"][key] = value;
    std::string s = header.dump() + "\n";
    for (const FrameTime& t : frameTimes) {
        OrderedJson j;
        j["t"] = t.frame;
        j["seconds"] = static_cast<double>(t.seconds);
        s += j.dump() + "\n";
    }
    for (const Event& e : events) {
        const Input::Action& a = e.action;
        OrderedJson j;
        j["e"] = e.frame;
        j["kind"] = KindName(a.kind);
        j["device"] = a.mouse ? "mouse" : "finger";
        j["button"] = a.button;
        j["touch"] = a.touchId;
        j["finger"] = a.fingerId;
        j["x"] = static_cast<double>(a.pos.x);
        j["y"] = static_cast<double>(a.pos.y);
        s += j.dump() + "\n";
    }
    return s + CheckLine(s);
}

// On failure this sets the error, returns false and leaves the recording as it was, because the
// lines are read into a separate object that is moved over at the end.
bool InputRecording::Parse(const std::string& text, const std::string& fileName,
                           std::string& error) {
    const std::string where = "replay file '" + fileName + "'";
    const std::string firstLine = text.substr(0, text.find('\n'));
    const int version = VersionOf(firstLine);
    if (version != 0 && version != kFormatVersion)
        return error = where + " has format version " + std::to_string(version) +
                       "; this program reads version " + std::to_string(kFormatVersion),
               false;

    // The check line comes next: a damaged file is reported as damaged, whatever it now says.
    std::string body = text;
    // A file may lack its final newline: it is ignored when looking for the last line, and the
    // comparison with CheckLine below accepts both forms.
    if (!body.empty() && body.back() == '\n') body.pop_back();
    const size_t lastLine = body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1;
    body.resize(lastLine);
    const std::string check = text.substr(lastLine);
    // A header too damaged to parse still counts as a replay if it opens with the format key, so
    // the message speaks of damage and not of a wrong kind of file.
    const bool ours = version != 0 || text.rfind("{\"format\":\"zelvora-replay\"", 0) == 0;
    if (check.rfind("{\"check\":", 0) != 0 || !ours) {
        if (!ours) return error = where + " is not a zelvora replay", false;
        return error = where + " is damaged or cut short: its closing check line is missing", false;
    }
    if (check != CheckLine(body) && check + "\n" != CheckLine(body))
        return error = where + " is damaged: its content does not match its check line", false;

    InputRecording r;
    int lineNo = 0;
    std::string fault;
    auto bad = [&]() {
        error = where + ", line " + std::to_string(lineNo) + ": " + fault;
        return false;
    };
    size_t at = 0;
    long lastEventFrame = 0;
    while (at < body.size()) {
        // After the cut above, a body that is not empty ends in a newline, so this search finds
        // one for each line.
        size_t end = body.find('\n', at);
        const std::string lineText = body.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        Json j;
        try {
            j = Json::parse(lineText);
        } catch (const Json::exception& e) {
            // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." or
            // "[json.exception.out_of_range.406] number overflow parsing '1e999'"
            std::string what = e.what();
            if (size_t c = what.find("column"); c != std::string::npos)
                what = what.substr(c);
            else if (size_t b = what.find("] "); b != std::string::npos)
                what = what.substr(b + 2);
            fault = "not valid JSON (" + what.substr(0, 160) + ")";
            return bad();
        }
        if (!j.is_object()) return fault = "not a JSON object", bad();
        Line line(j, fault);
        if (lineNo == 1) {
            std::string format;
            int ignoredVersion = 0;
            const Json* seed = nullptr;
            const Json* screen = nullptr;
            const Json* prefs = nullptr;
            // The chain stops at the first fault, which bad() reports. The frame count has to be
            // known before the other lines, as it is the upper limit for their frame numbers; with
            // 0 frames no such line is accepted.
            if (!line.OnlyKeys({"format", "version", "program", "scene", "seed", "screen", "frames",
                                "prefs"}) ||
                !line.Text("format", format) ||
                !line.Whole("version", kFormatVersion, kFormatVersion, ignoredVersion) ||
                !line.Text("program", r.programVersion) || !line.Text("scene", r.scene) ||
                !(seed = line.Find("seed")) || !(screen = line.Find("screen")) ||
                !line.Whole("frames", 0, kMaxFrames, r.frames) || !(prefs = line.Find("prefs")))
                return bad();
            if (r.programVersion != ZEL_VERSION)
                return error = where + " was recorded by zelvora " +
                               r.programVersion.substr(0, 64) + "; this is zelvora " + ZEL_VERSION +
                               " and would not play it back the same",
                       false;
            r.hasSeed = !seed->is_null();
            if (r.hasSeed && !line.WholeValue("seed", *seed, 0, 4294967295LL, r.seed)) return bad();
            if (!screen->is_array() || screen->size() != 2)
                return fault = "'screen' must be [WIDTH, HEIGHT]", bad();
            if (!line.WholeValue("screen width", (*screen)[0], 1, kMaxScreenSide, r.screenWidth) ||
                !line.WholeValue("screen height", (*screen)[1], 1, kMaxScreenSide, r.screenHeight))
                return bad();
            if (!prefs->is_object())
                return fault = "'prefs' must be an object of whole numbers", bad();
            for (const auto& [key, value] : prefs->items()) {
                int n = 0;
                if (!line.WholeValue("prefs." + key.substr(0, 64), value,
                                     std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max(), n))
                    return bad();
                r.prefs.emplace(key, n);
            }
        } else if (j.contains("t")) {
            FrameTime t{};
            if (!line.OnlyKeys({"t", "seconds"}) || !line.Whole("t", 1, r.frames, t.frame) ||
                !line.Real("seconds", 0.0f, kMaxFrameSeconds, t.seconds))
                return bad();
            // Strictly increasing, since one frame has one time; FrameSeconds stops at the first
            // later entry and depends on this order.
            if (!r.frameTimes.empty() && t.frame <= r.frameTimes.back().frame)
                return fault = "frame times must come in increasing frame order", bad();
            r.frameTimes.push_back(t);
        } else if (j.contains("e")) {
            Event e{};
            std::string kind, device;
            Input::Action& a = e.action;
            // The ids may be any signed 64-bit value, as Input just compares them for equality. A
            // button up to 255 loads, but Input ignores presses of those beyond its five.
            if (!line.OnlyKeys({"e", "kind", "device", "button", "touch", "finger", "x", "y"}) ||
                !line.Whole("e", 1, r.frames, e.frame) || !line.Text("kind", kind) ||
                !line.Text("device", device) || !line.Whole("button", 0, 255, a.button) ||
                !line.Whole("touch", std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max(), a.touchId) ||
                !line.Whole("finger", std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max(), a.fingerId) ||
                !line.Real("x", -kMaxCoordinate, kMaxCoordinate, a.pos.x) ||
                !line.Real("y", -kMaxCoordinate, kMaxCoordinate, a.pos.y))
                return bad();
            if (!KindFrom(kind, a.kind))
                return fault = "unknown event kind '" + kind.substr(0, 64) +
                               "' (down, move, up or scroll)",
                       bad();
            if (device != "mouse" && device != "finger")
                return fault = "unknown device '" + device.substr(0, 64) + "' (mouse or finger)",
                       bad();
            a.mouse = device == "mouse";
            // Equal frames are accepted, as one frame may hold several events, applied in file
            // order. A step back is refused because Feed's cursor cannot return to it.
            if (e.frame < lastEventFrame)
                return fault = "events must come in frame order: frame " + std::to_string(e.frame) +
                               " follows " + std::to_string(lastEventFrame),
                       bad();
            lastEventFrame = e.frame;
            r.events.push_back(e);
        } else {
            return fault = "neither a frame time (\"t\") nor an event (\"e\")", bad();
        }
    }
    if (lineNo == 0) return error = where + " is not a zelvora replay", false;
    *this = std::move(r);
    return true;
}

bool InputRecording::Save(const std::filesystem::path& path, std::string& error) const {
    if (!AtomicFile::Write(path, Serialize(), error)) {
        // The old text is read before the assignment replaces it, so the reason from Write follows
        // the file name.
        error = "replay file '" + path.string() + "' not written: " + error;
        return false;
    }
    return true;
}

// A missing file gets its own message, while one that cannot be read also carries the reason from
// Read. On any failure the recording keeps its earlier content.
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
