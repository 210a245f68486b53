#pragma once

namespace Tessel {

/// Makes the frame loop's input stage read the window's events (when a window is open) and build
/// the frame's input from them and from whatever else was queued. Once per process; later calls
/// do nothing.
void InstallDevice();

/// Reads the window's pending events into the input queue: the mouse as finger 0, fingers from 1,
/// keys by lower-case name, typed text, resizes, focus and quit.
void PumpWindowEvents();

}  // namespace Tessel
