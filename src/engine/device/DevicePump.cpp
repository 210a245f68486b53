/*
 * Turns SDL's window events into InputEvents and hooks that work into the frame loop. At each
 * input stage the pump drains SDL's queue into Input, then Input::BeginFrame builds the frame's
 * state from what was queued. Resizes of the window go straight to Display instead of through the
 * queue. Text input also flows the other way: what Input wants is passed to SDL before any event
 * is read.
 */
#include "engine/device/DevicePump.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/scene/FrameLoop.h"

namespace Tessel {

namespace {

// Gives names such as "return" or "left", which Input compares as plain strings. The lambda takes
// an unsigned char because tolower is undefined for negative values, which bytes of a non-ASCII
// name could be.
std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

/// Whether pressing the key types a character: arrows, function keys and the like type nothing.
bool TypesText(SDL_Keycode key) {
    // Keys without a character carry the scancode bit. The rest are character codes: "a" is 97 and
    // passes, while Return at 13 and Backspace at 8 lie below the space at 32.
    return (key & SDLK_SCANCODE_MASK) == 0 && key >= SDLK_SPACE && key != SDLK_DELETE;
}

/// SDL counts y from the top; the engine from the bottom.
Vector2 FromTop(float x, float y) {
    // With a height of 720, a y of 700 from the top becomes 20 from the bottom.
    return {x, static_cast<float>(Display::Instance().height()) - y};
}

}  // namespace

void PumpWindowEvents() {
    if (!Display::Instance().isOpen()) return;
    Input& input = Input::Instance();
    // Compares with SDL's own state rather than a remembered one, so SDL is called just when the
    // two differ, whatever state it started in.
    if (input.textInputActive() != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (input.textInputActive())
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    SDL_Event e;
    // A key's repeat comes as a repeated press directly followed by the text it types; text after
    // anything else, a held arrow's repeat among them, is typed text of its own.
    std::string repeating;
    while (SDL_PollEvent(&e)) {
        // Emptied at every event, even one that is skipped below, so the name reaches no event but
        // the very next.
        std::string repeatOf = std::exchange(repeating, {});
        InputEvent out;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches. Those are dropped, since the finger
                // events below report the same touch and it would otherwise count twice.
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) continue;
                out.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
                out.position = FromTop(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
                out.kind = InputEvent::Kind::PointerMove;
                out.position = FromTop(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                out.kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                           : e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                                    : InputEvent::Kind::PointerMove;
                // Keeps 0 free for the mouse: id 0 becomes 1, id 8 becomes 9 and id 13 becomes 5.
                out.finger = 1 + static_cast<std::int32_t>(e.tfinger.fingerId % 9);
                // SDL gives finger positions as fractions of the window: x 0.5 and y 0.25 in 1280
                // by 720 become 640 and 540.
                out.position = FromTop(e.tfinger.x * static_cast<float>(Display::Instance().width()),
                                       e.tfinger.y * static_cast<float>(Display::Instance().height()));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Repeats are not queued as key events; a held key shows up again just through the
                // text it types.
                if (e.key.repeat) {
                    if (e.type == SDL_KEYDOWN && TypesText(e.key.keysym.sym)) repeating = KeyName(e.key.keysym.sym);
                    continue;
                }
                out.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                out.name = KeyName(e.key.keysym.sym);
                // The phone's back key shares the name that Input::backPressed looks for.
                if (e.key.keysym.sym == SDLK_AC_BACK) out.name = "escape";
                break;
            case SDL_TEXTINPUT:
                out.kind = InputEvent::Kind::Text;
                out.name = e.text.text;
                out.repeatOf = std::move(repeatOf);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0, h = 0;
                    // Asks for the size in pixels, which may differ from the window's own units.
                    // NoteResized merely records it, so events later in this loop are already
                    // flipped with the new height.
                    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(Display::Instance().nativeWindow()), &w, &h);
                    Display::Instance().NoteResized(w, h);
                    continue;
                }
                if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED && e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
                    continue;
                out.kind = InputEvent::Kind::Focus;
                out.value = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1.0f : 0.0f;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                out.kind = InputEvent::Kind::Pause;
                out.value = e.type == SDL_APP_WILLENTERBACKGROUND ? 1.0f : 0.0f;
                break;
            case SDL_APP_LOWMEMORY:
                out.kind = InputEvent::Kind::LowMemory;
                break;
            case SDL_QUIT:
                out.kind = InputEvent::Kind::Quit;
                break;
            default:
                continue;
        }
        input.Queue(std::move(out));
    }
}

// A second hook would run BeginFrame twice in a frame, and the second run would clear the presses
// found by the first.
void InstallDevice() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    FrameLoop::Instance().AddHook(Stage::Input, Delegate<void()>::FromLambda([] {
                                      // The pump goes first so that events read now count in this
                                      // frame, not the next.
                                      PumpWindowEvents();
                                      Input::Instance().BeginFrame();
                                  }));
}

}  // namespace Tessel
