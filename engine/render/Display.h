// The window (or offscreen surface) and the GPU device behind it. app/main.cpp creates one; a
// windowed run where no display exists falls back to SDL's offscreen driver (a real GLES
// context without a screen) and says so. With the null renderer no GPU is used at all.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace zel {

class GpuDevice;
class World;

struct DisplayOptions {
    int width = 540;
    int height = 960;
    bool headless = false;      // offscreen GLES context, no window on screen
    bool nullRenderer = false;  // no GPU
    bool vsync = true;
    bool resizable = true;
    std::string title = "Zelvora!";
};

class Display {
public:
    // Null with a message when neither a window nor an offscreen context can be made.
    static std::unique_ptr<Display> Create(const DisplayOptions& o, std::string& error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Presents through the world's render module at the end of every frame, quits the world
    // when the window is closed, gives the world its size and follows resizes.
    void Attach(World& w);
    void Detach();
    // The attached world is going away (its render module tells us).
    void ForgetWorld(World& w) {
        if (world_ == &w) world_ = nullptr;
    }

    bool isNull() const { return nullRenderer_; }
    bool isHeadless() const { return headless_; }
    // A window was asked for but no display exists, so this runs headless.
    bool fellBackToHeadless() const { return fellBack_; }
    // Why no window could be opened.
    const std::string& fallbackReason() const { return fallbackReason_; }
    static bool HasDisplayServer();
    const std::string& describe() const { return description_; }

    // Reads the drawable's size (a resize, a density change) into the display and its world.
    void SyncSize();
    int width() const { return width_; }
    int height() const { return height_; }
    // Shows the frame. At most kFramesInFlight frames of GPU work stay queued: each frame ends
    // with a fence, and the one of kFramesInFlight frames before is waited for here (an
    // offscreen swap waits for nothing, so the driver's queue would grow without end). One:
    // the next frame is built while this one is drawn, and no more. Every queued frame holds
    // the driver's copy of all it draws (the software rasteriser's binned triangles, ~360
    // bytes each), so a second one cost the game ~7 MiB at its peaks.
    void Present();
    static constexpr int kFramesInFlight = 1;
    // Frames presented so far, and how many of them had to wait for the GPU.
    long presentedFrames() const { return presented_; }
    long framesThatWaited() const { return waited_; }
    void SetVsync(bool on);

    // Writes what the screen shows now as a PNG (rows flipped to top-first).
    static bool WriteScreenshot(const std::string& path, std::string& error);

private:
    Display() = default;
    bool Open(const DisplayOptions& o, bool offscreen, std::string& error);
    void Close();

    void DeleteFences();
    void ReleaseDevice();

    std::unique_ptr<GpuDevice> device_;  // current while the display lives
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void* fences_[kFramesInFlight] = {};  // GLsync of the frames still in flight
    long presented_ = 0, waited_ = 0;
    int width_ = 540, height_ = 960;
    bool nullRenderer_ = false, headless_ = false, fellBack_ = false, videoInit_ = false;
    bool everOpened_ = false;
    std::string description_, fallbackReason_;
    World* world_ = nullptr;
    int listener_ = 0;
};

}  // namespace zel
