// The browser side of the host: frames on the page's animation frames, a canvas sized by the
// page's layout (device pixels, capped), stored files copied to IndexedDB after each write.
// web/page.js is the other half: it mounts the data folder and shows what goes wrong.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/platform/Host.h"
#include "engine/platform/Screen.h"
#include "engine/run/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiModule.h"

namespace zel::host {
namespace {

// Above this many device pixels per CSS pixel the picture is not sharper on a phone, only
// slower to fill.
constexpr double kMaxPixelRatio = 2.0;
// A gap between two animation frames longer than this is time the page spent hidden or
// frozen, not play: the frame after it counts as one ordinary frame.
constexpr double kPauseGap = 0.25;

struct Loop {
    std::function<double()> interval;
    std::function<bool(float)> frame;
    std::function<void()> done;
    double last = 0;  // ms, of the last frame run
    bool wasHidden = false;
};
Loop* loop = nullptr;

// The drawing buffer follows the canvas's laid-out size times the capped pixel ratio; the
// window (and so the engine's screen size and pointer mapping) follows the buffer.
void FitCanvas() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return;
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssW < 1 || cssH < 1)
        return;
    // The page may ask for fewer pixels (a slow GPU): Module.pixelRatio, within the cap.
    double asked = EM_ASM_DOUBLE({ return Module['pixelRatio'] || 0; });
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    if (asked > 0) ratio = std::clamp(asked, 0.25, ratio);
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // A replay is drawn at the screen size it was recorded at: drags are measured in pixels.
    if (int fw = EM_ASM_INT({ return Module['canvasSize'] ? Module['canvasSize'][0] | 0 : 0; }),
        fh = EM_ASM_INT({ return Module['canvasSize'] ? Module['canvasSize'][1] | 0 : 0; });
        fw > 0 && fh > 0) {
        w = fw;
        h = fh;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (w == ww && h == wh) return;
    SDL_SetWindowSize(window, w, h);  // sends the size-changed event the display follows
    // SDL sets the style size when it sets the buffer size; the page's layout owns it.
    EM_ASM({
        var c = Module['canvas'];
        c.style.removeProperty('width');
        c.style.removeProperty('height');
    });
}

void Tick() {
    const double now = emscripten_get_now();
    const bool hidden = EM_ASM_INT({ return document.hidden ? 1 : 0; }) != 0 ||
                        EM_ASM_INT({ return Module['paused'] ? 1 : 0; }) != 0;
    if (hidden) {
        loop->wasHidden = true;
        return;
    }
    double seconds = (now - loop->last) / 1000.0;
    if (loop->wasHidden || seconds > kPauseGap) {
        double step = loop->interval();
        seconds = step > 0 ? step : 1.0 / 60.0;
    }
    loop->wasHidden = false;
    loop->last = now;
    FitCanvas();
    const bool more = loop->frame(static_cast<float>(seconds));
    // A benchmark on the page collects how long each frame's work took.
    EM_ASM(
        {
            if (Module['frameTimes']) Module['frameTimes'].push($0);
        },
        emscripten_get_now() - now);
    if (!more) {
        emscripten_cancel_main_loop();
        loop->done();
        EM_ASM({
            if (Module['onFinished']) Module['onFinished']();
        });
    }
}

}  // namespace

void RunFrames(const std::function<double()>& interval, const std::function<bool(float)>& frame,
               const std::function<void()>& done) {
    loop = new Loop{interval, frame, done, emscripten_get_now(), false};
    FitCanvas();
    EM_ASM({
        if (Module['onRunning']) Module['onRunning']();
    });
    // 0 frames per second: the browser's animation frames. The call does not return: the
    // caller's frame (and everything it owns) stays alive for the page's lifetime.
    emscripten_set_main_loop(Tick, 0, 1);
}

bool PresentsItself() {
    return true;
}

// What the page (and its test) can ask of the running game: an active object's place, turn
// and label text, by name, as JSON. Null when no world runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zel_inspect(const char* name) {
    static std::string out;
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    GameObject* o = world->scene().Find(name ? name : "");
    char buf[512];
    if (!o) {
        std::snprintf(buf, sizeof buf, "{\"frame\":%ld,\"time\":%.4f,\"found\":false}",
                      world->time.frameCount, world->time.unscaledTime);
        out = buf;
        return out.c_str();
    }
    Vec3 p = o->transform().position(), e = o->transform().eulerAngles();
    std::snprintf(buf, sizeof buf,
                  "{\"frame\":%ld,\"time\":%.4f,\"found\":true,\"position\":[%.4f,%.4f,%.4f],"
                  "\"euler\":[%.4f,%.4f,%.4f],\"text\":\"",
                  world->time.frameCount, world->time.unscaledTime, p.x, p.y, p.z, e.x, e.y, e.z);
    out = buf;
    if (auto* label = o->GetComponent<Label>())
        for (char c : label->text)
            if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) out += c;
    out += "\"}";
    return out.c_str();
}

void FilesWritten() {
    EM_ASM({
        if (Module['persistFiles']) Module['persistFiles']();
    });
}

// Where on the page (CSS pixels from the top left) the centre of the interface element of that
// name is drawn now, as "[x,y]"; null when it is not shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zel_screen_point(const char* name) {
    static std::string out;
    World* world = World::CurrentOrNull();
    double cssW = 0, cssH = 0;
    if (!world || !name || Screen::width() <= 0 || Screen::height() <= 0 ||
        emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS)
        return nullptr;
    auto& ui = world->Module<UiModule>();
    ui.Collect();
    for (const auto& item : ui.items()) {
        if (item.component->gameObject().name != name) continue;
        Vec2 c = (item.rect.ScreenMin() + item.rect.ScreenMax()) * 0.5f;
        double x = c.x * cssW / Screen::width();
        double y = (Screen::height() - c.y) * cssH / Screen::height();
        char buf[64];
        std::snprintf(buf, sizeof buf, "[%.1f,%.1f]", x, y);
        out = buf;
        return out.c_str();
    }
    return nullptr;
}

}  // namespace zel::host
