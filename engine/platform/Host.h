// What differs between the desktop program and the browser page, in one place: who drives the
// frames, who presents them, and what a written file needs to outlive the run.
#pragma once

#include <functional>

namespace zel::host {

// Runs frame(seconds) once per shown frame until it returns false, then done() once.
// interval() is the time one frame should take (0: as fast as the display allows). On the
// desktop this blocks; in a browser frames come from the page's animation frames, the call
// never returns to its caller, and a hidden page runs no frames (nor counts its time away).
void RunFrames(const std::function<double()>& interval, const std::function<bool(float)>& frame,
               const std::function<void()>& done);

// True where the host composites each frame itself (a browser): no buffer swap, no fences.
bool PresentsItself();

// Files under the data folder were written; a browser copies them to its lasting storage.
void FilesWritten();

}  // namespace zel::host
