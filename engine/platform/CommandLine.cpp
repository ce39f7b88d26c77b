// Flag parsing: each flag appears at most once, values follow as the next argument or after '='.
#include "engine/platform/CommandLine.h"

#include <charconv>

namespace zel {
namespace {

bool ParseInt(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= min && out <= max;
}

}  // namespace

const std::vector<std::string>& CommandLine::SceneNames() {
    static const std::vector<std::string> names{"game", "water", "trail"};
    return names;
}

std::string CommandLine::Usage() {
    return "usage: zelvora [--scene game|water|trail] [--headless] [--null-renderer] [--frames N]\n"
           "               [--autoplay] [--screenshot FILE] [--data-dir DIR] [--seed N] "
           "[--gizmos]\n"
           "               [--record FILE] [--replay FILE] [--state-hash] [--help] [--version]\n"
           "  --scene NAME       scene to start: game (the default), water or trail\n"
           "  --headless         run without a window\n"
           "  --null-renderer    draw nothing (no GPU needed)\n"
           "  --frames N         stop after N frames (headless runs step 1/60 s per frame)\n"
           "  --autoplay         let the built-in player bot play\n"
           "  --screenshot FILE  write the last frame to FILE as PNG\n"
           "  --data-dir DIR     keep preferences, analytics log and device id in DIR\n"
           "  --seed N           seed the random numbers with N\n"
           "  --gizmos           draw debug lines\n"
           "  --record FILE      write every input event of the run, with its frame, to FILE\n"
           "  --replay FILE      play back the input recorded in FILE instead of the devices\n"
           "  --state-hash       print a hash of the game state when the run ends\n"
           "  --help             show this text\n"
           "  --version          print the version\n";
}

bool CommandLine::Parse(int argc, char** argv, Options& out, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, out, error);
}

bool CommandLine::Parse(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    std::vector<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasInline = false;
        if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasInline = true;
        }
        for (const auto& s : seen)
            if (s == flag) return error = "flag '" + flag + "' given twice", false;
        seen.push_back(flag);

        auto takeValue = [&](const char* what) {
            if (hasInline) {
                if (value.empty()) return error = "flag '" + flag + "' needs " + what, false;
                return true;
            }
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return error = "flag '" + flag + "' needs " + what, false;
            value = args[++i];
            return true;
        };
        auto noValue = [&](bool& target) {
            if (hasInline) return error = "flag '" + flag + "' takes no value", false;
            target = true;
            return true;
        };

        if (flag == "--scene") {
            if (!takeValue("a scene name (game, water or trail)")) return false;
            bool known = false;
            for (const auto& n : SceneNames()) known = known || n == value;
            if (!known)
                return error = "unknown scene '" + value +
                               "' for --scene; expected game, water or trail",
                       false;
            o.scene = value;
        } else if (flag == "--frames") {
            long long n = 0;
            if (!takeValue("a number of frames")) return false;
            if (!ParseInt(value, 0, 2147483647LL, n))
                return error = "--frames expects a whole number 0 or more, got '" + value + "'",
                       false;
            o.frames = static_cast<int>(n);
        } else if (flag == "--seed") {
            long long n = 0;
            if (!takeValue("a number")) return false;
            if (!ParseInt(value, 0, 4294967295LL, n))
                return error = "--seed expects a whole number from 0 to 4294967295, got '" + value +
                               "'",
                       false;
            o.seed = static_cast<uint32_t>(n);
            o.hasSeed = true;
        } else if (flag == "--screenshot") {
            if (!takeValue("a file name")) return false;
            o.screenshot = value;
        } else if (flag == "--data-dir") {
            if (!takeValue("a folder")) return false;
            o.dataDir = value;
        } else if (flag == "--record") {
            if (!takeValue("a file name")) return false;
            o.record = value;
        } else if (flag == "--replay") {
            if (!takeValue("a file name")) return false;
            o.replay = value;
        } else if (flag == "--state-hash") {
            if (!noValue(o.stateHash)) return false;
        } else if (flag == "--headless") {
            if (!noValue(o.headless)) return false;
        } else if (flag == "--null-renderer") {
            if (!noValue(o.nullRenderer)) return false;
        } else if (flag == "--autoplay") {
            if (!noValue(o.autoplay)) return false;
        } else if (flag == "--gizmos") {
            if (!noValue(o.gizmos)) return false;
        } else if (flag == "--help" || flag == "-h") {
            if (!noValue(o.help)) return false;
        } else if (flag == "--version") {
            if (!noValue(o.version)) return false;
        } else if (flag.rfind("-", 0) == 0) {
            return error = "unknown flag '" + flag + "'", false;
        } else {
            return error = "unexpected argument '" + flag + "' (flags start with --)", false;
        }
    }
    if (!o.record.empty() && o.record == o.replay)
        return error = "--record and --replay name the same file '" + o.record + "'", false;
    out = std::move(o);
    return true;
}

}  // namespace zel
