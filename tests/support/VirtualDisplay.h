#pragma once

#include <functional>
#include <string>

namespace VeskTest {

/// With no display at hand, runs the running test case again in a child process on a virtual X
/// server of its own and expects it to pass; true when it did, and the caller then returns. The
/// server picks a free display number itself, so that tests started at once never take the same
/// one, and it ends with the test, by its process id, even when the test is killed.
bool RerunOnAVirtualDisplay();

/// True when a test can open windows and work them with xdotool: on the display at hand, or on a
/// virtual one when the X server for it is installed.
bool CanOpenWindows();

/// The id of the first mapped window whose name matches `pattern` (a regular expression), as
/// xdotool takes it. Waits for it until `seconds` have passed, or until `running` (when given)
/// says that the program that should open it has ended; empty then.
std::string WaitForWindow(const std::string& pattern, double seconds, const std::function<bool()>& running = {});

/// The leak checker's options for a program that opens the window system: its desktop message bus
/// library keeps a buffer to the end.
std::string WindowLeakOptions();

/// What a shell command printed, without the trailing line break.
std::string Output(const std::string& command);

}  // namespace VeskTest
