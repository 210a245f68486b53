#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/scene/FrameLoop.h"

using namespace Tessel;

namespace {

/// One event as the window system gives it: a key's press (first or repeated), text, or the mouse moved.
struct Event {
    SDL_Keycode key = SDLK_UNKNOWN;
    bool repeat = false;
    const char* text = nullptr;
    bool mouse = false;
};

Event Press(SDL_Keycode key) {
    return {key, false, nullptr, false};
}
Event Repeat(SDL_Keycode key) {
    return {key, true, nullptr, false};
}
Event Text(const char* text) {
    return {SDLK_UNKNOWN, false, text, false};
}
const Event MouseMove{SDLK_UNKNOWN, false, nullptr, true};

void Push(const Event& e) {
    SDL_Event sdl{};
    if (e.mouse) {
        sdl.type = SDL_MOUSEMOTION;
        sdl.motion.x = sdl.motion.y = 10;
    } else if (e.text) {
        sdl.type = SDL_TEXTINPUT;
        std::snprintf(sdl.text.text, sizeof sdl.text.text, "%s", e.text);
    } else {
        sdl.type = SDL_KEYDOWN;
        sdl.key.state = SDL_PRESSED;
        sdl.key.repeat = e.repeat ? 1 : 0;
        sdl.key.keysym.sym = e.key;
        sdl.key.keysym.scancode = SDL_GetScancodeFromKey(e.key);
    }
    SDL_PushEvent(&sdl);
}

}  // namespace

// W and the up arrow are held for the game when a text field takes the keyboard: what W's repeats
// type stays out of the field, and everything else typed goes in, in the same poll as a repeat or not.
TEST(DevicePump, TextIsARepeatOnlyOfTheHeldKeyThatTypesIt) {
    InstallDevice();
    DisplayOptions options;
    options.width = options.height = 64;
    options.headless = true;
    Display::Instance().Configure(options);
    ASSERT_TRUE(Display::Instance().Open()) << Display::Instance().failure();
    Input& input = Input::Instance();
    const auto frame = [](const std::vector<Event>& events) {
        for (const Event& e : events) Push(e);
        FrameLoop::Instance().RunFrame();
    };
    frame({Press(SDLK_UP), Press(SDLK_w)});
    input.set_textInputActive(true);
    frame({});

    const struct {
        const char* what;
        std::vector<Event> events;
        const char* typed;
    } cases[] = {
        {"the repeat of W, held for the game", {Repeat(SDLK_w), Text("w")}, ""},
        {"text of an input method after the held arrow's repeat", {Repeat(SDLK_UP), Text("你")}, "你"},
        {"text after the held W's repeat and something else", {Repeat(SDLK_w), MouseMove, Text("x")}, "x"},
        {"a key pressed for the field", {Press(SDLK_a), Text("a")}, "a"},
        {"that key's repeat", {Repeat(SDLK_a), Text("a")}, "a"},
    };
    for (const auto& c : cases) {
        frame(c.events);
        EXPECT_EQ(input.inputString(), c.typed) << c.what;
    }
    input.set_textInputActive(false);
    Display::Instance().Shutdown();
}
