/*
 * Turns a text of timed lines into entries sorted by time and plays them into the input queue. The
 * constructor parses the whole text at once, so a bad line raises before anything is queued. Feed
 * then moves _next forward over the entries that are due, queuing their events and passing
 * messages to onMessage, while Unreached reports from the same _next onward. Install connects this
 * to the running program with an input source that calls Feed with the seconds since its own first
 * call.
 */
#include "engine/device/InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/foundation/Error.h"
#include "engine/scene/Clock.h"

namespace Tessel {

namespace {

// Splits at spaces and tabs. The words are views into `line`, so they stay usable only as long as
// the text behind it does.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave `start` at the end with nothing after it; the test
        // keeps that from becoming an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

/// The rest of the line after `count` words.
std::string_view Rest(std::string_view line, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t w = 0; w < count; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    // Skips just the one separator after the last counted word, so further blanks belong to the
    // result: Rest("1.5 text  hi", 2) is " hi", with one space kept.
    if (i < line.size()) ++i;
    return line.substr(std::min(i, line.size()));
}

}  // namespace

// Reads line by line, checks the number of words for each kind and copies what it needs into an
// Entry, so `text` need not outlive the call.
InputScript::InputScript(std::string_view text) {
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find gives npos on a last line without a newline; min turns that into the end of the
        // text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Files with CRLF line ends leave a '\r' here, which would otherwise stick to the last
        // word and make a number there unreadable.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto words = Words(line);
        if (words.empty() || words[0].starts_with("#")) {
            if (end == text.size()) break;
            continue;
        }
        // Always throws, so the code after a failed check can rely on what was checked.
        auto fail = [&](const std::string& why) {
            throw DataError("input line " + std::to_string(lineNumber) + ": " + why);
        };
        auto number = [&](std::size_t i) {
            if (i >= words.size()) fail("a number is missing");
            float v = 0;
            auto [p, ec] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), v);
            // from_chars stops at the first character it cannot use, so the end is compared too:
            // "12px" reads as 12 but is refused.
            if (ec != std::errc() || p != words[i].data() + words[i].size())
                fail("not a number: " + std::string(words[i]));
            return v;
        };
        // `n` counts every word, the time and the kind included, hence n - 2 in the message: a tap
        // needs 4 words and "takes 2 values".
        auto need = [&](std::size_t n) {
            if (words.size() != n)
                fail("\"" + std::string(words.size() > 1 ? words[1] : "") + "\" takes " + std::to_string(n - 2) +
                     " values");
        };
        // Follows the field order of Entry: time, events, message, messageText, lineNumber, kind.
        // The kind may still be missing here, so it is stored as empty until the check below.
        Entry entry{number(0), {}, {}, {}, lineNumber, std::string(words.size() > 1 ? words[1] : "")};
        if (entry.time < 0) fail("a time is not negative");
        if (words.size() < 2) fail("the kind of event is missing");
        const std::string_view kind = words[1];
        using K = InputEvent::Kind;
        auto pointer = [&](K k, std::int32_t finger, float x, float y) {
            InputEvent e;
            e.kind = k;
            e.finger = finger;
            e.position = {x, y};
            return e;
        };
        auto named = [&](K k, std::string name, float value = 0) {
            InputEvent e;
            e.kind = k;
            e.name = std::move(name);
            e.value = value;
            return e;
        };
        if (kind == "tap") {
            need(4);
            entry.events = {pointer(K::PointerDown, 0, number(2), number(3)),
                            pointer(K::PointerUp, 0, number(2), number(3))};
        } else if (kind == "down" || kind == "move" || kind == "up") {
            need(5);
            const float finger = number(2);
            // The range tests come first so that a huge value never reaches the cast to int. The
            // cast then finds fractions: 2.5 becomes 2, which differs, and is refused.
            if (finger < 0 || finger > 9 || finger != static_cast<float>(static_cast<int>(finger)))
                fail("fingers are 0 to 9");
            entry.events = {pointer(kind == "down"   ? K::PointerDown
                                    : kind == "move" ? K::PointerMove
                                                     : K::PointerUp,
                                    static_cast<std::int32_t>(finger), number(3), number(4))};
        } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
            need(3);
            const std::string key(words[2]);
            // A plain "key" passes both tests and gives a press followed by a release; "keydown"
            // and "keyup" each pass one.
            if (kind != "keyup") entry.events.push_back(named(K::KeyDown, key));
            if (kind != "keydown") entry.events.push_back(named(K::KeyUp, key));
        } else if (kind == "text") {
            if (words.size() < 3) fail("\"text\" needs the text");
            // Taken from the line rather than from the words, so that blanks inside the typed text
            // survive.
            entry.events = {named(K::Text, std::string(Rest(line, 2)))};
        } else if (kind == "axis") {
            need(4);
            entry.events = {named(K::Axis, std::string(words[2]), number(3))};
        } else if (kind == "accel") {
            need(5);
            InputEvent e;
            e.kind = K::Acceleration;
            e.vector = {number(2), number(3), number(4)};
            entry.events = {e};
        } else if (kind == "resize") {
            need(4);
            if (number(2) < 1 || number(3) < 1 || number(2) > 16384 || number(3) > 16384) fail("a size is 1 to 16384");
            // A resize carries the new width and height in the event's position.
            entry.events = {pointer(K::Resize, 0, number(2), number(3))};
        } else if (kind == "focus" || kind == "pause") {
            need(3);
            // Any number other than 0 counts as on and is stored as 1.
            entry.events = {named(kind == "focus" ? K::Focus : K::Pause, "", number(2) != 0 ? 1.0f : 0.0f)};
        } else if (kind == "lowmemory" || kind == "quit") {
            need(2);
            entry.events = {named(kind == "quit" ? K::Quit : K::LowMemory, "")};
        } else if (kind == "message") {
            if (words.size() < 3) fail("\"message\" needs a name");
            // A message makes no input event; Feed recognises it by its non-empty name. The text
            // after the name may be empty.
            entry.message = std::string(words[2]);
            entry.messageText = std::string(Rest(line, 3));
        } else {
            fail("unknown event \"" + std::string(kind) + "\"");
        }
        _entries.push_back(std::move(entry));
        if (end == text.size()) break;
    }
    // Lines may stand in any order in the text. Feed stops at the first entry that is not due, so
    // it needs them sorted; a stable sort keeps lines with equal times in the order they were
    // written.
    std::stable_sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
}

// Opened as binary, so line ends arrive unchanged and the constructor deals with them. An empty
// file gives a script without entries.
InputScript InputScript::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot read the input file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return InputScript(text.str());
}

// Queues everything overdue in one call, so a long frame loses no line. Since _next only moves
// forward, each entry is passed once, and a `now` smaller than before queues nothing.
std::size_t InputScript::Feed(float now) {
    using K = InputEvent::Kind;
    std::size_t queued = 0;
    // The small allowance absorbs rounding: at now = 0.4999995 a line for 0.5 is already due.
    for (; _next < _entries.size() && _entries[_next].time <= now + 1e-6f; ++_next) {
        const Entry& entry = _entries[_next];
        // Only touches, keys and typed text need something to land on; for an axis, a resize or a
        // message, `landing` is not asked.
        const bool device = std::any_of(entry.events.begin(), entry.events.end(), [](const InputEvent& e) {
            return e.kind == K::PointerDown || e.kind == K::PointerMove || e.kind == K::PointerUp ||
                   e.kind == K::KeyDown || e.kind == K::KeyUp || e.kind == K::Text;
        });
        if (device && landing && !landing() && onUnlanded) onUnlanded(Describe(entry));
        // The input queue keeps one press and one release a frame, so a tap spans two frames.
        for (const InputEvent& e : entry.events) Input::Instance().Queue(e);
        queued += entry.events.size();
        // Without a listener the message is dropped, and the entry still counts as reached.
        if (!entry.message.empty() && onMessage) onMessage(entry.message, entry.messageText);
    }
    return queued;
}

std::string InputScript::Describe(const Entry& entry) const {
    std::ostringstream text;
    text << "input line " << entry.lineNumber << " (" << entry.time << " s, " << entry.kind << ")";
    return text.str();
}

std::vector<std::string> InputScript::Unreached() const {
    std::vector<std::string> out;
    for (std::size_t i = _next; i < _entries.size(); ++i) out.push_back(Describe(_entries[i]));
    return out;
}

// The source and the caller share one script, so finished() and Unreached() on the returned
// pointer show the progress made. That pointer is const: set onMessage, landing and onUnlanded
// before handing the script over.
std::shared_ptr<const InputScript> InputScript::Install(InputScript script) {
    auto held = std::make_shared<InputScript>(std::move(script));
    // Times count from the first frame fed, whatever it took to get there.
    Input::Instance().AddSource(Delegate<void()>::FromLambda([held, start = std::optional<float>()]() mutable {
        // If the first call comes at 7.2 s, that becomes the start and Feed gets 0; at 7.7 s it
        // gets 0.5.
        const float now = Clock::Instance().realtimeSinceStartup();
        if (!start) start = now;
        held->Feed(now - *start);
    }));
    return held;
}

}  // namespace Tessel
