// A run's input on file: the stored preferences the run started from, every pointer event the
// input phase applied, with its frame number, and the frame times that are not the run's usual
// one, so that a replay starts from the same state, steps the same frames and feeds the same
// events in place of the devices.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace zel {

class World;

class InputRecording {
public:
    // Bumped whenever the file layout changes; older files are refused, never guessed at.
    static constexpr int kFormatVersion = 2;
    // The largest values a file may hold; anything beyond is refused as damaged or hostile.
    static constexpr long kMaxFrames = 2147483647;  // a run's length is an int everywhere
    static constexpr float kMaxFrameSeconds = 60.0f;
    static constexpr float kMaxCoordinate = 1e6f;  // pixels (or scroll amount), either sign
    static constexpr int kMaxScreenSide = 16384;
    // A longer file is refused unread: hours of play at one event per frame take a few tens of
    // megabytes.
    static constexpr size_t kMaxFileBytes = size_t(128) << 20;

    struct Event {
        long frame;  // World::time.frameCount of the frame whose input phase applied it
        Input::Action action;
    };
    // From `frame` on, frames last `seconds` (until the next entry).
    struct FrameTime {
        long frame;
        float seconds;
    };

    std::string programVersion;  // the program that recorded; a replay must be run by the same
    std::string scene;
    bool hasSeed = false;
    uint32_t seed = 0;
    int screenWidth = 0, screenHeight = 0;
    long frames = 0;                                // how many frames the run lasted
    std::map<std::string, int, std::less<>> prefs;  // the stored preferences at the start
    std::vector<FrameTime> frameTimes;
    std::vector<Event> events;

    // Recording: events come from the input's observer (with the world's current frame),
    // frame times from the loop, once before each frame; the screen size is taken here.
    void Attach(World& world);
    // Frame times beyond kMaxFrameSeconds are noted as that (the world clamps far below it).
    void NoteFrame(long frame, float seconds);

    // Replay: the recorded time of a frame, and its events queued on the input before the frame
    // runs. `cursor` walks the events in order; frames must be asked for in increasing order.
    float FrameSeconds(long frame) const;
    void Feed(Input& input, long frame, size_t& cursor) const;

    std::string Serialize() const;
    // `body` (whole lines) followed by the closing check line that makes it read as undamaged.
    static std::string WithCheckLine(std::string body);
    // False with a message that names the file, and the line where there is one, for a file
    // that is missing, damaged, cut short or from another format or program version.
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);
    bool Save(const std::filesystem::path& path, std::string& error) const;
    bool Load(const std::filesystem::path& path, std::string& error);
};

}  // namespace zel
