/*
 * Draws debugging labels, boxes, toggles and buttons as they are called, keeping no mesh between
 * frames. Fill draws a flat background and Write lays text out over it, both in y-down screen
 * pixels through the same projection, while PointerIn answers presses from this frame's touches.
 * Components join a list when enabled and leave it when disabled; RunAll calls them in that order.
 * They share one tint, which returns to white when the pass ends.
 */
#include "engine/canvas/ImmediateGui.h"

#include <algorithm>
#include <vector>

#include "engine/canvas/Font.h"
#include "engine/canvas/Graphic.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/render/Gpu.h"
#include "engine/render/Texture.h"

namespace Tessel {

namespace {

Color tint = Color::white();

std::vector<GuiComponent*>& Enabled() {
    static std::vector<GuiComponent*> clients;
    return clients;
}

Matrix4x4 Projection() {
    // Bottom is the screen's height and top is 0, which makes y grow downwards.
    return Matrix4x4::Ortho(0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), 0, -1, 1);
}

void Fill(Rect r, Color c) {
    const Vertex quad[] = {{{r.xMin(), r.yMin(), 0}, c, {0, 0}},
                           {{r.xMax(), r.yMin(), 0}, c, {1, 0}},
                           {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
                           {{r.xMin(), r.yMax(), 0}, c, {0, 1}}};
    const std::uint32_t indices[] = {0, 1, 2, 2, 3, 0};
    Gpu::Instance().Draw(quad, indices, *Graphic::defaultMaterial(), Texture2D::whiteTexture(), Projection());
}

void Write(Rect r, const std::string& text, const GuiStyle& style) {
    if (text.empty()) return;
    TextGenerationSettings s;
    s.font = Font::Default();
    s.fontSize = style.fontSize;
    s.color = style.textColor * tint;
    s.textAnchor = style.alignment;
    s.generationExtents = {r.width, r.height};
    // The top left pivot puts the generator's origin at the rectangle's top left corner, with the
    // lines at negative y. The loop below flips them: with r.y 50, a vertex at -12 lands at 62.
    s.pivot = {0, 1};
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.horizontalOverflow = style.wordWrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    TextGenerator g;
    g.Populate(text, s);
    std::vector<Vertex> vertices = g.verts();
    std::vector<std::uint32_t> indices;
    for (auto& v : vertices) v.position = {r.x + v.position.x, r.y - v.position.y, 0};
    // Four vertices make a glyph's quad, and q and q + 2 are opposite corners. Equal x means a
    // quad without width, which gets no triangles.
    for (std::uint32_t q = 0; q + 3 < vertices.size(); q += 4)
        if (vertices[q].position.x != vertices[q + 2].position.x)
            indices.insert(indices.end(), {q, q + 1, q + 2, q + 2, q + 3, q});
    // Populate may have drawn new glyphs into the atlas, so they are uploaded before the draw that
    // samples them.
    s.font->FlushAtlas();
    Gpu::Instance().Draw(vertices, indices, *Graphic::defaultMaterial(), s.font->atlas(), Projection());
}

/// The pointer in y-down pixels, when finger 0 is in that phase this frame.
bool PointerIn(Rect r, TouchPhase phase) {
    for (const Touch& t : Input::Instance().touches()) {
        if (t.fingerId != 0 || t.phase != phase) continue;
        // Touches count y from the bottom: on a screen 1080 high, a touch at 1000 is at 80 here.
        const Vector2 p{t.position.x, static_cast<float>(Screen::height()) - t.position.y};
        // The far edges are left out, so a point on the border of two adjoining controls belongs
        // to one of them.
        return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
    }
    return false;
}

GuiStyle Plain() {
    GuiStyle s;
    s.alignment = TextAnchor::MiddleCenter;
    return s;
}

}  // namespace

Color Gui::color() {
    return tint;
}
void Gui::set_color(Color c) {
    tint = c;
}

void Gui::Label(Rect r, const std::string& text) {
    GuiStyle s;
    s.background = false;
    Label(r, text, s);
}

void Gui::Label(Rect r, const std::string& text, const GuiStyle& style) {
    if (style.background) Fill(r, Color(0, 0, 0, 0.5f) * tint);
    Write(r, text, style);
}

void Gui::Box(Rect r, const std::string& text) {
    Fill(r, Color(0.1f, 0.1f, 0.1f, 0.5f) * tint);
    Write(r, text, Plain());
}

bool Gui::Toggle(Rect r, bool value, const std::string& text) {
    // Flipped before drawing, so the new state's colour shows in the same frame. The control
    // stores nothing; the caller has to keep the returned value and pass it in next time.
    if (PointerIn(r, TouchPhase::Began)) value = !value;
    Fill(r, (value ? Color(0.3f, 0.5f, 0.3f, 0.8f) : Color(0.2f, 0.2f, 0.2f, 0.8f)) * tint);
    Write(r, text, Plain());
    return value;
}

bool Gui::Button(Rect r, const std::string& text) {
    Fill(r, Color(0.25f, 0.25f, 0.25f, 0.8f) * tint);
    Write(r, text, Plain());
    return PointerIn(r, TouchPhase::Ended);
}

void GuiComponent::OnEnable() {
    Enabled().push_back(this);
}
void GuiComponent::OnDisable() {
    std::erase(Enabled(), this);
}

void GuiComponent::RunAll() {
    // A copy, because an OnGUI may enable or disable components and so change the list during the
    // loop. One destroyed meanwhile is still in the copy, hence IsAlive comes before anything is
    // called on it.
    const auto clients = Enabled();
    for (GuiComponent* c : clients)
        if (Object::IsAlive(c) && c->isActiveAndEnabled()) c->OnGUI();
    tint = Color::white();
}

}  // namespace Tessel
