/*
 * Shows a marked-up message on a text component, with images, animated faces and clickable links
 * laid over it. setMsg cleans and splits the message, joins the resulting pieces into the shown
 * string, and then uses the generated glyph corners to place images and link areas. Positions are
 * counted in code points of the shown string, which is why _shown holds it decoded, and four
 * vertices belong to each position. Scene objects are pooled: clearData hides them and TakePooled
 * hands them out again. The owner has to call Update for the faces to move, and OnDestroy to end
 * the resize callback.
 */
#include "ui/richtext/UMultiImageText.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/foundation/Format.h"
#include "engine/foundation/Utf8.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/scene/SceneObject.h"
#include "platform/ScreenResizeHelper.h"
#include "ui/UEventListener.h"
#include "ui/richtext/UIImageAnimationFace.h"
#include "ui/sprite/USpriteMgr.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;
using Tessel::SceneObject;
using Tessel::Vector2;
using Tessel::Vector3;

namespace {

// "é" is stored as C3 A9: the first byte counts, the second has the bits 10 on top and does not,
// so the result is 1.
std::int32_t CodePoints(std::string_view utf8) {
    // The text is valid UTF-8 by now: every byte but a continuation byte begins a code point.
    return static_cast<std::int32_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Replaces the whole content of `table`; a null Lua table just empties it. Entries whose key or
// value is neither text nor number are skipped. The Lua stack ends as it began.
void FillTable(std::map<std::string, std::string>& table, const Tessel::LuaTable& from) {
    table.clear();
    if (!from) return;
    lua_State* L = from.ref().Push();
    const int at = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
        // Keys and values are texts; numbers are taken as Lua writes them.
        const int keyType = lua_type(L, -2), valueType = lua_type(L, -1);
        if ((keyType == LUA_TSTRING || keyType == LUA_TNUMBER) &&
            (valueType == LUA_TSTRING || valueType == LUA_TNUMBER)) {
            std::size_t n = 0;
            // luaL_tolstring pushes a converted copy and leaves the key itself alone. Converting a
            // number key in place would confuse lua_next, which needs the original key to find the
            // next entry. Each copy is popped before the next access, so that -2 and -1 still mean
            // key and value.
            const char* key = luaL_tolstring(L, -2, &n);
            std::string k(key, n);
            lua_pop(L, 1);
            const char* value = luaL_tolstring(L, -1, &n);
            table[std::move(k)] = std::string(value, n);
            lua_pop(L, 1);
        }
        // Pops the value only; the key stays for lua_next.
        lua_pop(L, 1);
    }
    lua_settop(L, at - 1);
}

}  // namespace

// The name is copied on the first call and kept. UIImageAnimationFace reads faceAtlasName anew for
// each face, so a change of atlas has to come before the first face for both to use the same one.
const std::string& UMultiImageText::FACEICON_ATLAS() {
    static const std::string name = UIImageAnimationFace::faceAtlasName;
    return name;
}

// Bind runs after construction because weak_from_this gives an empty pointer until a shared_ptr
// owns the widget.
std::shared_ptr<UMultiImageText> UMultiImageText::Create(SceneObject* go) {
    std::shared_ptr<UMultiImageText> widget(new UMultiImageText());
    widget->Bind(go);
    return widget;
}

// Without a Text component the widget stays inert: it registers no resize callback, and the public
// methods that need the text return early or give defaults.
void UMultiImageText::Bind(SceneObject* go) {
    gameObject = go;
    textComponent = go ? go->GetComponent<Tessel::Text>() : nullptr;
    if (!textComponent) {
        VLogger::Error(" UMultiImageText  textComponent is null!");
        return;
    }
    Tessel::Text& text = *textComponent;
    if (Tessel::RectTransform* rt = text.rectTransform()) {
        rt->set_anchorMin({0.5f, 0.5f});
        rt->set_anchorMax({0.5f, 0.5f});
        rt->set_pivot({0, 1});
    }
    text.set_horizontalOverflow(Tessel::HorizontalWrapMode::Overflow);
    text.set_verticalOverflow(Tessel::VerticalWrapMode::Overflow);
    text.set_alignment(Tessel::TextAnchor::LowerLeft);
    text.set_bestFit(false);
    text.set_supportRichText(true);
    // The callback holds the widget weakly, so being registered for resizes does not keep it
    // alive. The delegate is stored in _onResize because OnDestroy needs the same one to remove
    // it.
    std::weak_ptr<UMultiImageText> self = weak_from_this();
    _onResize = Tessel::Delegate<void()>::FromLambda([self] {
        if (auto widget = self.lock()) widget->UpdateCanvasScale();
    });
    Vesk::Plugins::Utils::ScreenResizeHelper::AddCallback(_onResize);
}

// Forgets what was derived from the last message but leaves `content` to the caller. Pooled
// objects are hidden, not destroyed, and marked free for TakePooled; a face's animation is
// released, since the object may serve as a plain image next.
void UMultiImageText::clearData() {
    showLineCounter = 0;
    realShowContent.clear();
    _shown.clear();
    currentLine.clear();
    matchList.clear();
    subStringList.clear();
    _analyzeStack.clear();
    linkList.clear();
    currentLink = {};
    for (std::vector<ImageItem>* pool : {&normalImageList, &linkEventImageList})
        for (ImageItem& item : *pool) {
            if (!item.active) continue;
            item.active = false;
            item.ani.reset();
            if (item.image) item.image->SetActive(false);
        }
}

// Sets axis 1, the height, and leaves the width alone. The caller must have checked textComponent
// and set the new text, because the preferred height comes from it.
void UMultiImageText::Resize() {
    if (Tessel::RectTransform* rt = gameObject ? gameObject->GetComponent<Tessel::RectTransform>() : nullptr)
        rt->SetSizeWithCurrentAnchors(1, textComponent->preferredHeight());
}

// The order matters: the text must be set before Resize can measure it, the rectangle must have
// its size before the generation settings are taken from it, and the vertices must exist before
// images and link areas are placed. A missing or empty message clears the text and hides the old
// images.
void UMultiImageText::setMsg(const std::optional<std::string>& msg) {
    if (!textComponent) return;
    clearData();
    if (!msg || msg->empty()) {
        textComponent->set_text("");
        content.clear();
        Resize();
        return;
    }
    InitVariable();
    // Bytes that are no UTF-8 become the replacement character here, once, so that every piece
    // counts its characters as the layout does.
    content = ReplaceAnchorLinks(Tessel::EncodeUtf8(Tessel::DecodeUtf8(*msg)));
    matchList = SplitContent(content);
    AnalyzeContent(false);
    JoinShowContent();
    textComponent->set_text(realShowContent);
    Resize();
    const Vector2 size = textComponent->rectTransform() ? textComponent->rectTransform()->rect().size() : Vector2();
    generatorSetting = textComponent->GetGenerationSettings(size);
    // A fresh generator, so that no vertices of the previous message remain.
    textGenerator = Tessel::TextGenerator();
    textGenerator.Populate(realShowContent, generatorSetting);
    ResetImagePosition();
    CreateLinkEventImage();
}

// Runs the same steps as setMsg up to the resize, but generates no vertices. The measured message
// becomes the widget's content, its images are taken from the pool without being placed, and links
// get no areas; a following setMsg completes the picture.
std::pair<float, float> UMultiImageText::calcSize(const std::optional<std::string>& msg) {
    if (!textComponent) return {0.0f, 0.0f};
    clearData();
    if (!msg || msg->empty()) {
        textComponent->set_text("");
        content.clear();
    } else {
        InitVariable();
        content = ReplaceAnchorLinks(Tessel::EncodeUtf8(Tessel::DecodeUtf8(*msg)));
        matchList = SplitContent(content);
        AnalyzeContent(true);
        JoinShowContent();
        textComponent->set_text(realShowContent);
    }
    Resize();
    return {textComponent->preferredWidth(), textComponent->preferredHeight()};
}

// Joins the pieces and notes where images and links lie. `length` is the position at which the
// current piece begins, so an image starts there and covers the piece's own characters as spacers.
void UMultiImageText::JoinShowContent() {
    std::int32_t length = 0;  // code points so far
    realShowContent.clear();
    for (const SubContentItem& piece : subStringList) {
        const std::int32_t pieceLength = CodePoints(piece.value);
        switch (piece.itemType) {
            case UMultContentType::Image:
            case UMultContentType::Animation:
                CreateNormalImage(piece.key, length, pieceLength, piece.itemType == UMultContentType::Animation);
                break;
            case UMultContentType::LinkBegin:
                // The start skips the opening piece's own characters, and the stop below excludes
                // the closing piece's, giving a half-open range. With 2 characters of text, an
                // opening piece of 3 and a link text of 4, the link is [5, 9). A link that is
                // never closed does not reach linkList and takes no clicks.
                currentLink = {length + pieceLength, 0, piece.key, {}};
                break;
            case UMultContentType::LinkEnd:
                currentLink.stop = length;
                linkList.push_back({currentLink.start, currentLink.stop, currentLink.linkString, {}});
                break;
            default:
                break;
        }
        realShowContent += piece.value;
        length += pieceLength;
    }
    _shown = Tessel::DecodeUtf8(realShowContent);
}

// Hands out the first free object, or a new one, already active and removed from the pool. The
// caller must push the item back, or clearData will not find it to hide it. Whether an object
// takes clicks is fixed when it is created, so the two pools must not exchange objects.
ImageItem UMultiImageText::TakePooled(std::vector<ImageItem>& pool, bool listenForClicks) {
    for (auto it = pool.begin(); it != pool.end();) {
        if (it->active) {
            ++it;
            continue;
        }
        ImageItem item = std::move(*it);
        it = pool.erase(it);
        if (!item.image) continue;  // destroyed by someone else: forgotten
        item.image->SetActive(true);
        item.active = true;
        return item;
    }
    SceneObject* o = SceneObject::Create("img");
    auto* rt = o->AddComponent<Tessel::RectTransform>();
    rt->SetParent(gameObject->transform(), false);
    rt->set_pivot({0.5f, 0.5f});
    auto* image = o->AddComponent<Tessel::Image>();
    // Images only show: a press on one inside a link reaches the link's hit area below it.
    image->raycastTarget = listenForClicks;
    if (listenForClicks) {
        // The handler knows only the clicked object, not a link, so it stays right when the pool
        // gives the object to another link.
        std::weak_ptr<UMultiImageText> self = weak_from_this();
        UEventListener::Get(o)->onClick = UEventListener::VoidDelegate::FromLambda([self](SceneObject* go) {
            if (auto widget = self.lock()) widget->OnClickLinkImg(go);
        });
    }
    ImageItem item;
    item.active = true;
    item.image = o;
    return item;
}

// `index` and `length` are the position and number of the spacer characters. An id missing from
// imageKeyValue gives an image without a sprite, whose size is left as it was.
void UMultiImageText::CreateNormalImage(const std::string& id, std::int32_t index, std::int32_t length, bool face) {
    ImageItem item = TakePooled(normalImageList, false);
    SceneObject* o = item.image.Get();
    o->set_name((face ? "ani_" : "img_") + id + "_" + std::to_string(index));
    auto* image = o->GetComponent<Tessel::Image>();
    if (!image) image = o->AddComponent<Tessel::Image>();
    image->set_color(Tessel::Color::white());
    const USpriteMgr& sprites = *USpriteMgr::Instance();
    Tessel::Sprite* sprite = nullptr;
    if (face) {
        // Needed for the size only: the animation created next puts the first frame on the image
        // itself. Later frames are drawn in this same size.
        sprite = sprites.GetSprite(FACEICON_ATLAS(), id + "0001");
        item.ani = std::make_shared<UIImageAnimationFace>(image, id);
    } else {
        const auto it = imageKeyValue.find(id);
        sprite = it == imageKeyValue.end() ? nullptr : sprites.GetSprite(COMMON_ATLAS, it->second);
        image->set_sprite(sprite);
    }
    // Scales to the height of a text line and keeps the proportions: a sprite 64 wide and 32 high
    // becomes 40 by 20 when textPixelHeight is 20. The check also avoids a division by zero.
    if (sprite && sprite->rect().height > 0)
        image->rectTransform()->set_sizeDelta(
            {textPixelHeight / sprite->rect().height * sprite->rect().width, textPixelHeight});
    item.start = index;
    item.lenght = length;
    item.height = 0;
    normalImageList.push_back(std::move(item));
}

// Relies on textGenerator having been filled from the current realShowContent. Dividing by
// pixelsPerUnit turns its pixels into the local units of the text.
void UMultiImageText::ResetImagePosition() {
    const auto& verts = textGenerator.verts();
    const auto count = static_cast<std::int64_t>(verts.size());
    const float ppu = textComponent->pixelsPerUnit();
    for (ImageItem& item : normalImageList) {
        if (!item.active) continue;
        const std::int64_t v = 4 * static_cast<std::int64_t>(item.start);
        // Stopping is enough here: TakePooled takes from the front and new items go to the back,
        // so the active ones lie in text order and all later ones start further on.
        if (v < 0 || v + 3 >= count) break;
        const Vector3 p0 = verts[static_cast<std::size_t>(v)].position / ppu;
        const Vector3 p3 = verts[static_cast<std::size_t>(v + 3)].position / ppu;
        // Centred on its spacers, on the middle of the first one's line.
        if (item.image)
            item.image->transform()->set_localPosition(
                {p0.x + spacePixelWidth * static_cast<float>(item.lenght) * 0.5f, (p0.y + p3.y) * 0.5f, 0});
    }
}

// Gives each link up to three click areas: its first line, its last line and one block for all
// lines between. For "ab\ncde\nf" at 0 the line lengths are 2, 3 and 1, and the areas cover
// characters 0 to 1, 7 to 7 and 3 to 5. Ends are inclusive here, unlike link.stop.
void UMultiImageText::CreateLinkEventImage() {
    const auto shownLength = static_cast<std::int32_t>(_shown.size());
    for (LinkItem& link : linkList) {
        std::vector<Tessel::Ref<SceneObject>> areas;
        const std::int32_t e = std::min(link.stop, shownLength);
        if (link.start >= 0 && link.start < e) {
            // The link's lines: the first, the last and those between.
            std::vector<std::int32_t> lengths{0};
            for (std::int32_t i = link.start; i < e; ++i) {
                if (_shown[static_cast<std::size_t>(i)] == U'\n')
                    lengths.push_back(0);
                else
                    ++lengths.back();
            }
            const std::int32_t parts = static_cast<std::int32_t>(lengths.size());
            const std::int32_t a = lengths.front(), b = lengths.back();
            const std::string prefix = "link_" + link.linkString;
            const auto add = [&](std::int32_t s, std::int32_t t, std::int32_t lines, const char* suffix) {
                if (auto area = CreateLinkImage(s, t, lines, prefix + suffix)) areas.push_back(area->image);
            };
            // An empty first line, from a link that begins with a line feed, gets no area.
            if (a > 0) add(link.start, link.start + a - 1, 1, "_0");
            // On a single line the first and the last are the same, so only the first area is
            // made.
            if (parts >= 2 && b > 0) add(e - b, e - 1, 1, "_1");
            // The 1 on each side steps over the line feeds next to the first and last line; the
            // test fails when there are no lines between or when they hold just one line feed.
            if (link.start + a + 1 < e - b - 1) add(link.start + a + 1, e - b - 2, parts - 2, "_2");
        }
        link.imageList = std::move(areas);
    }
}

// Makes one area over the characters `s` to `t`, both included, spanning `lines` lines. Corner 0
// of a character gives its left edge and corner 1 its right edge. When the generator has no
// vertices for the range, it logs the message and returns nothing, and that part of the link takes
// no clicks.
std::optional<ImageItem> UMultiImageText::CreateLinkImage(std::int32_t s, std::int32_t t, std::int32_t lines,
                                                          const std::string& name) {
    const auto& verts = textGenerator.verts();
    const auto count = static_cast<std::int64_t>(verts.size());
    if (4 * static_cast<std::int64_t>(t) + 1 >= count || 4 * static_cast<std::int64_t>(s) >= count) {
        const Tessel::FormatArg args[] = {content};
        VLogger::Error("something was wrong! ({0})", args);
        return std::nullopt;
    }
    const float ppu = textComponent->pixelsPerUnit();
    const Vector3 p = verts[4 * static_cast<std::size_t>(s)].position / ppu;
    Vector3 q = verts[4 * static_cast<std::size_t>(t) + 1].position / ppu;
    float left = p.x;
    if (lines > 1) {
        // The lines between the first and the last of a link: as wide as the widest of them, not
        // only as the last one, so that every letter takes clicks.
        for (std::int32_t i = s; i <= t; ++i) {
            // A line feed is no letter, so its corners must not widen the area.
            if (static_cast<std::size_t>(i) < _shown.size() && _shown[static_cast<std::size_t>(i)] == U'\n') continue;
            left = std::min(left, verts[4 * static_cast<std::size_t>(i)].position.x / ppu);
            q.x = std::max(q.x, verts[4 * static_cast<std::size_t>(i) + 1].position.x / ppu);
        }
    }
    ImageItem item = TakePooled(linkEventImageList, true);
    SceneObject* o = item.image.Get();
    o->set_name(name);
    auto* image = o->GetComponent<Tessel::Image>();
    image->set_color({1, 1, 1, 0});  // invisible, still hit by the pointer
    const float height = textPixelHeight * static_cast<float>(lines);
    // Clamped because the last character may lie left of the first, and a width must not be
    // negative.
    image->rectTransform()->set_sizeDelta({std::max(0.0f, q.x - left), height});
    // Centred on the first line's letters; an area of several lines reaches down over the others
    // (centred on the first of them, the lower ones would take no clicks).
    const float half = std::floor(static_cast<float>(textComponent->fontSize()) / 2);
    // Moves the centre down by half the added height. With 3 lines of 20 the area is 60 high and
    // its centre lies 20 below that of the first line, so it still begins 10 above that centre.
    const float below = textPixelHeight * static_cast<float>(lines - 1) * 0.5f;
    o->transform()->set_localPosition({(left + q.x) * 0.5f, p.y - half - below, 0});
    item.start = s;
    // For a link area this field holds the last character's position, not a count as it does for
    // images.
    item.lenght = t;
    item.height = height;
    linkEventImageList.push_back(item);
    return item;
}

// Finds the link by the clicked object, since pooled areas change links from message to message.
// An object that belongs to no current link is ignored.
void UMultiImageText::OnClickLinkImg(SceneObject* go) {
    for (const LinkItem& link : linkList) {
        if (std::find(link.imageList.begin(), link.imageList.end(), Tessel::Ref<SceneObject>(go)) ==
            link.imageList.end())
            continue;
        // A snapshot: a callback may change the callbacks.
        const auto callbacks = _onClickLink;
        for (const auto& cb : callbacks) cb(link.linkString, go);
        return;
    }
}

void UMultiImageText::UpdateCanvasScale() {
    // The conversion to std::optional passes a copy, so setMsg can overwrite `content` while it
    // reads its argument. Links are already in their "#L=" form at this point.
    if (textComponent && !content.empty()) setMsg(content);
}

// Only faces have an `ani`; plain images and pooled objects that are free are passed over.
void UMultiImageText::Update() {
    for (const ImageItem& item : normalImageList)
        if (item.active && item.ani) item.ani->Update();
}

// Leaves the scene objects alone; UMultiImageBehavior::Init destroys them itself when it replaces
// a widget. _onResize is unset when Bind found no text component.
void UMultiImageText::OnDestroy() {
    _onClickLink.clear();
    if (_onResize) Vesk::Plugins::Utils::ScreenResizeHelper::RemoveCallback(_onResize);
}

// Null without callbacks, the callback itself when there is one, otherwise a new delegate that
// calls a copy of the present list in order; callbacks added later are not part of it.
UMultiImageText::VoidStringDelegate UMultiImageText::onClickLink() const {
    if (_onClickLink.empty()) return nullptr;
    if (_onClickLink.size() == 1) return _onClickLink.front();
    auto callbacks = _onClickLink;
    return VoidStringDelegate::FromLambda([callbacks](const std::string& data, SceneObject* go) {
        for (const auto& cb : callbacks) cb(data, go);
    });
}
// Replaces all callbacks, including those from AddLinkCallback; a null delegate just clears them.
void UMultiImageText::set_onClickLink(VoidStringDelegate cb) {
    _onClickLink.clear();
    if (cb) _onClickLink.push_back(std::move(cb));
}
// Adding the same callback twice is allowed; it is then called twice per click.
void UMultiImageText::AddLinkCallback(VoidStringDelegate cb) {
    if (cb) _onClickLink.push_back(std::move(cb));
}
// Removes one registration, the latest equal one. A reverse iterator's base() lies one element
// behind it, hence the std::next: in [A, B, A] the search stops at index 2 and that element is
// erased.
void UMultiImageText::RemoveLinkCallback(const VoidStringDelegate& cb) {
    const auto it = std::find(_onClickLink.rbegin(), _onClickLink.rend(), cb);
    if (it != _onClickLink.rend()) _onClickLink.erase(std::next(it).base());
}

// Like the font setters below, this changes the text component only. Images and link areas keep
// the places from the last setMsg, so call it again afterwards.
void UMultiImageText::setAlignment(Tessel::TextAnchor alignment) {
    if (textComponent) textComponent->set_alignment(alignment);
}
// Fades the letters only; images and faces keep the full white they were given.
void UMultiImageText::setAlpha(float alpha) {
    if (!textComponent) return;
    Tessel::Color c = textComponent->color();
    c.a = alpha;
    textComponent->set_color(c);
}
Tessel::Color UMultiImageText::Color() const {
    return textComponent ? textComponent->color() : Tessel::Color::white();
}
void UMultiImageText::set_Color(Tessel::Color color) {
    if (textComponent) textComponent->set_color(color);
}
std::int32_t UMultiImageText::fontSize() const {
    return textComponent ? textComponent->fontSize() : 0;
}
void UMultiImageText::set_fontSize(std::int32_t size) {
    if (textComponent) textComponent->set_fontSize(size);
}
Tessel::FontStyle UMultiImageText::fontStyle() const {
    return textComponent ? textComponent->fontStyle() : Tessel::FontStyle::Normal;
}
void UMultiImageText::set_fontStyle(Tessel::FontStyle style) {
    if (textComponent) textComponent->set_fontStyle(style);
}
float UMultiImageText::preferredWidth() const {
    return textComponent ? textComponent->preferredWidth() : 0.0f;
}
float UMultiImageText::preferredHeight() const {
    return textComponent ? textComponent->preferredHeight() : 0.0f;
}

// The table is shared by all widgets and gives the sprite names of plain images, not of faces. A
// new table takes effect with the next message that is built.
void UMultiImageText::InitFaceValue(const Tessel::LuaTable& table) {
    FillTable(imageKeyValue, table);
}
void UMultiImageText::InitColorValue(const Tessel::LuaTable& table) {
    FillTable(colorKeyValue, table);
}

// A widget made through this factory has no component to drive it, so its creator must call Update
// and OnDestroy itself.
void DescribeUMultiImageText(Tessel::TypeRegistry& types) {
    using W = UMultiImageText;
    types.Class<W>("Vesk.VeskEngine.UI.UMultiImageText")
        .Factory<[](SceneObject* go) { return W::Create(go); }>()
        .Method<&W::setMsg>("setMsg")
        .Method<[](W& w, const std::optional<std::string>& msg, float& width, float& height) {
            std::tie(width, height) = w.calcSize(msg);
        }>("calcSize")
        .Method<&W::setDefindLineCount>("setDefindLineCount")
        .Method<&W::resetDefindLineCount>("resetDefindLineCount")
        .Method<&W::setAlignment>("setAlignment")
        .Method<&W::setAlpha>("setAlpha")
        .Property<&W::Color, &W::set_Color>("Color")
        .Property<&W::fontSize, &W::set_fontSize>("fontSize")
        .Property<&W::fontStyle, &W::set_fontStyle>("fontStyle")
        .Property<&W::preferredWidth>("preferredWidth")
        .Property<&W::preferredHeight>("preferredHeight")
        .Property<&W::lineCount>("lineCount")
        .Property<&W::onClickLink, &W::set_onClickLink>("onClickLink")
        .Method<&W::Update>("Update")
        .Method<&W::OnDestroy>("OnDestroy")
        .Function<static_cast<void (*)(const Tessel::LuaTable&)>(&W::InitFaceValue)>("InitFaceValue")
        .Function<static_cast<void (*)(const Tessel::LuaTable&)>(&W::InitColorValue)>("InitColorValue");
}

}  // namespace Vesk::VeskEngine::UI
