#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Input.h"
#include "engine/foundation/Delegate.h"

namespace Tessel {

/// Timed input read from text, one event a line, queued once its time has come: seconds of the
/// engine's real time (on the fixed step, frames times 1/30) from the first frame that feeds it, the
/// first frame shown, so that the time it takes to open a window counts for nothing. Blank lines
/// and lines starting with '#' are skipped. Positions are screen pixels from the lower left; the
/// mouse is finger 0.
///
///     0.5 tap 640 360            a press, then a release in the next frame
///     1.0 down 0 100 100         also: move F X Y, up F X Y
///     1.2 key escape             a press and a release; also keydown NAME, keyup NAME
///     1.5 text 你好               the rest of the line, typed
///     2.0 axis Horizontal 0.5    also: accel X Y Z (in g)
///     2.5 resize 720 1280        also: focus 0|1, pause 0|1, lowmemory, quit
///     3.0 message Name the text  an activity message, to whoever listens
///
/// Main thread only.
class InputScript {
public:
    /// Raises DataError naming the line for anything it cannot read.
    explicit InputScript(std::string_view text);
    /// Reads a file; raises Error when it cannot be read.
    static InputScript FromFile(const std::string& path);

    /// Queues what is due at `now` (seconds from the first frame); returns how many events that was.
    std::size_t Feed(float now);
    bool finished() const { return _next >= _entries.size(); }
    std::size_t size() const { return _entries.size(); }
    /// The lines whose time has not come yet, each as "input line N (T s, kind)", in time order.
    std::vector<std::string> Unreached() const;

    /// Activity messages: name and text.
    Delegate<void(std::string, std::string)> onMessage;
    /// Whether a touch, key or typed text has something to land on now. Where it is set and says
    /// no, such a line is told to `onUnlanded` as it falls due (it is queued all the same).
    Delegate<bool()> landing;
    Delegate<void(std::string)> onUnlanded;

    /// Feeds this script at the start of every input step, for the rest of the process; the
    /// script stays readable through the pointer.
    static std::shared_ptr<const InputScript> Install(InputScript script);

private:
    struct Entry {
        float time;
        std::vector<InputEvent> events;  // several for a tap or a key: a frame apart
        std::string message, messageText;
        std::size_t lineNumber;
        std::string kind;
    };
    std::string Describe(const Entry& entry) const;
    std::vector<Entry> _entries;
    std::size_t _next = 0;
};

}  // namespace Tessel
