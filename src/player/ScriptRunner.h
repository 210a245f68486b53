#pragma once

#include <memory>
#include <string>

namespace Tessel {
class ScriptMachine;
}

namespace Vesk::Player {

/// Runs a Lua file as a coroutine in the game's environment once the scripts' StartGame has
/// returned, one resume a frame (coroutine.yield() waits a frame), and ends the frame loop when it
/// is done: status 0, or 1 after an error, which goes to standard error in one line. A game whose
/// scripts never start runs no file; one whose environment goes away under the file ends it with
/// an error. Main thread only.
///
/// The file's argument (`local hands = ...`) is a function that takes one line of timed input
/// without its time, as InputScript reads it (`hands("down 0 170 170")`, `hands("text hello")`),
/// and queues its events on the device's input as a window or a touch screen does: they reach the
/// game in the next frame, a press and a release of the same finger or key a frame apart. So the
/// file plays with real touches and keys and checks what they did. Activity messages are no device
/// input and are refused.
class ScriptRunner {
public:
    explicit ScriptRunner(std::string path) : _path(std::move(path)) {}
    ~ScriptRunner();

    /// Once a frame.
    void Step();

private:
    void Finish(int status, const std::string& error);

    std::string _path;
    std::weak_ptr<Tessel::ScriptMachine> _env;
    int _thread = -1;  // the coroutine's reference in the registry of _env
    bool _started = false, _resumed = false, _finished = false;
};

}  // namespace Vesk::Player
