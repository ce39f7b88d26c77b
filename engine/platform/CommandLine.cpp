// Flag parsing on CLI11: each flag appears at most once, values follow as the next argument or
// after '='. Numbers are read here rather than by CLI11 so that a bad one is named with its range.
#include "engine/platform/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

namespace zel {
namespace {

bool ParseInt(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= min && out <= max;
}

// The flags as text, before the numbers and the scene name are checked.
struct Raw {
    Options o;
    std::string frames, seed;
};

std::unique_ptr<CLI::App> MakeApp(Raw& raw) {
    auto app = std::make_unique<CLI::App>(
        "Zelvora!: drop onto the trampolines round the tower, drag sideways to turn it.",
        "zelvora");
    app->set_help_flag();  // --help is an option like the others; main prints the text
    // Counted after the parse, so that a second use is reported as that.
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app->get_formatter()->column_width(24);
    Options& o = raw.o;
    auto text = [&](const char* name, std::string& target, const char* type, const char* what) {
        app->add_option(name, target, what)->type_name(type);
    };
    auto flag = [&](const char* name, bool& target, const char* what) {
        app->add_flag(name, target, what)->disable_flag_override();
    };
    text("--scene", o.scene, "NAME", "scene to start: game (the default), water or trail");
    flag("--headless", o.headless, "run without a window");
    flag("--null-renderer", o.nullRenderer, "draw nothing (no GPU needed)");
    text("--frames", raw.frames, "N",
         "stop after N frames (headless runs step 1/60 s per frame); without it a run lasts "
         "until the window is closed, or headless until Ctrl+C");
    flag("--autoplay", o.autoplay, "let the built-in player bot play");
    text("--screenshot", o.screenshot, "FILE", "write the last frame to FILE as PNG");
    text("--data-dir", o.dataDir, "DIR",
         "keep preferences, analytics log and device id in DIR (default: the per-user data "
         "folder)");
    text("--seed", raw.seed, "N", "seed the random numbers with N (0 to 4294967295)");
    flag("--gizmos", o.gizmos, "draw debug lines");
    text("--record", o.record, "FILE",
         "write the stored preferences and every input event of the run, with its frame, to "
         "FILE");
    text("--replay", o.replay, "FILE",
         "play back the run recorded in FILE, from the preferences it was recorded with, "
         "instead of the devices");
    flag("--state-hash", o.stateHash, "print a hash of the game state when the run ends");
    flag("--help,-h", o.help, "show this text");
    flag("--version", o.version, "print the version");
    app->footer(
        "Without --data-dir, --autoplay, --record and --replay work on a private temporary copy "
        "of the stored preferences: the player's own progress is left as it was.");
    return app;
}

struct Need {
    const char* flag;
    const char* value;
};
constexpr Need kNeeds[] = {{"--scene", "a scene name (game, water or trail)"},
                           {"--frames", "a number of frames"},
                           {"--seed", "a number"},
                           {"--screenshot", "a file name"},
                           {"--data-dir", "a folder"},
                           {"--record", "a file name"},
                           {"--replay", "a file name"}};

std::string Needs(const Need& n) {
    return "flag '" + std::string(n.flag) + "' needs " + n.value;
}

// CLI11's messages, in the words of the program's other messages: each names the flag.
std::string Explain(const CLI::Error& e) {
    std::string what = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // "The following argument was not expected: --bogus"
        std::string arg = what.substr(what.find(':') + 2);
        if (arg.rfind("-", 0) == 0) return "unknown flag '" + arg.substr(0, 64) + "'";
        return "unexpected argument '" + arg.substr(0, 64) + "' (flags start with --)";
    }
    // "headless was given a disallowed flag override"
    if (size_t at = what.find(" was given a disallowed flag override"); at != std::string::npos)
        return "flag '--" + what.substr(0, at) + "' takes no value";
    for (const Need& n : kNeeds)
        if (what.rfind(std::string(n.flag) + ":", 0) == 0) return Needs(n);
    std::replace(what.begin(), what.end(), '\n', ' ');
    return what;
}

}  // namespace

const std::vector<std::string>& CommandLine::SceneNames() {
    static const std::vector<std::string> names{"game", "water", "trail"};
    return names;
}

std::string CommandLine::Usage() {
    Raw raw;
    return MakeApp(raw)->help();
}

bool CommandLine::Parse(int argc, char** argv, Options& out, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, out, error);
}

bool CommandLine::Parse(const std::vector<std::string>& args, Options& out, std::string& error) {
    // CLI11 takes the word after a flag as its value even when it is the next flag:
    // "--scene --headless" is a flag without its value.
    for (size_t i = 0; i < args.size(); ++i) {
        for (const Need& n : kNeeds) {
            if (args[i] == n.flag && (i + 1 == args.size() || args[i + 1].rfind("--", 0) == 0))
                return error = Needs(n), false;
        }
    }
    Raw raw;
    auto app = MakeApp(raw);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app->parse(reversed);
    } catch (const CLI::Error& e) {
        error = Explain(e);
        return false;
    }
    for (const CLI::Option* opt : app->get_options()) {
        if (opt->count() > 1) return error = "flag '" + opt->get_name() + "' given twice", false;
    }
    // "--scene=" leaves a flag without its value.
    for (const Need& n : kNeeds) {
        const CLI::Option* opt = app->get_option(n.flag);
        if (opt->count() != 0 && opt->as<std::string>().empty()) return error = Needs(n), false;
    }
    Options o = raw.o;
    if (!o.scene.empty()) {
        bool known = false;
        for (const auto& n : SceneNames()) known = known || n == o.scene;
        if (!known)
            return error =
                       "unknown scene '" + o.scene + "' for --scene; expected game, water or trail",
                   false;
    }
    long long n = 0;
    if (app->count("--frames")) {
        if (!ParseInt(raw.frames, 0, 2147483647LL, n))
            return error = "--frames expects a whole number 0 or more, got '" + raw.frames + "'",
                   false;
        o.frames = static_cast<int>(n);
    }
    if (app->count("--seed")) {
        if (!ParseInt(raw.seed, 0, 4294967295LL, n))
            return error =
                       "--seed expects a whole number from 0 to 4294967295, got '" + raw.seed + "'",
                   false;
        o.seed = static_cast<uint32_t>(n);
        o.hasSeed = true;
    }
    if (!o.record.empty() && o.record == o.replay)
        return error = "--record and --replay name the same file '" + o.record + "'", false;
    out = std::move(o);
    return true;
}

}  // namespace zel
