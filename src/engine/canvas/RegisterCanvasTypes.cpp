/*
 * Describes the canvas classes to the type registry under their published "Tessel." names. The
 * Describe functions run first, with base classes ahead of the classes derived from them, and list
 * what is offered by name: a Property goes through a getter and perhaps a setter, while a Field
 * names the data member itself. CanvasFields then reopens those same class entries to add private
 * members, so it has to come after them. Registration ends with the canvas asset kinds and
 * Canvas::Install.
 */
#include "engine/canvas/RegisterCanvasTypes.h"

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasAssets.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/ImmediateGui.h"
#include "engine/canvas/Layout.h"
#include "engine/canvas/MeshText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Tessel {

// Defined in RectTransform.cpp. The friend declaration inside RectTransform does not make the name
// visible to the call in DescribeLayout, so it is declared here. It must stay outside the unnamed
// namespace below, where it would declare a different function with no body.
void DescribeRectTransform(TypeRegistry& types);

/// The stored state of the interface classes, for templates and copies: what the properties set.
struct CanvasFields {
    // The members named here are private, and a class lets them be reached by declaring this
    // struct a friend, as MeshText and InlineSprites do. A new class with private state needs the
    // same friend line as well as an entry here. Every entry is marked Publish::No, and the
    // published way to the value, where there is one, is the property in the functions below.
    static void Describe(TypeRegistry& types) {
        // Only private members are added. Public ones such as renderMode and planeDistance are
        // already fields of the class from DescribeLayout, and repeating them here would describe
        // them twice.
        Add<Canvas>(types)
            .Field<&Canvas::_camera>("_camera", Publish::No)
            .Field<&Canvas::_scaleFactor>("_scaleFactor", Publish::No);
        Add<Graphic>(types)
            .Field<&Graphic::_color>("_color", Publish::No)
            .Field<&Graphic::_material>("_material", Publish::No);
        // Just the member Image adds itself; the colour and material are stated once, on Graphic.
        Add<Image>(types).Field<&Image::_sprite>("_sprite", Publish::No);
        Add<RawImage>(types)
            .Field<&RawImage::_texture>("_texture", Publish::No)
            .Field<&RawImage::_uvRect>("_uvRect", Publish::No);
        Add<Text>(types)
            .Field<&Text::_text>("_text", Publish::No)
            .Field<&Text::_font>("_font", Publish::No)
            .Field<&Text::_fontSize>("_fontSize", Publish::No)
            .Field<&Text::_fontStyle>("_fontStyle", Publish::No)
            .Field<&Text::_alignment>("_alignment", Publish::No)
            .Field<&Text::_richText>("_richText", Publish::No)
            .Field<&Text::_horizontalOverflow>("_horizontalOverflow", Publish::No)
            .Field<&Text::_verticalOverflow>("_verticalOverflow", Publish::No)
            .Field<&Text::_lineSpacing>("_lineSpacing", Publish::No);
        // _layer has no property, so this is its only entry. Together with InlineSprites::_owner
        // below it records both ends of the link between a text and the child that draws its
        // sprites.
        Add<MeshText>(types)
            .Field<&MeshText::_asset>("_asset", Publish::No)
            .Field<&MeshText::_layer>("_layer", Publish::No);
        Add<InlineSprites>(types).Field<&InlineSprites::_owner>("_owner", Publish::No);
        // Toggle, Slider and InputField name Selectable as their base, so their own entries below
        // leave out _interactable and _target.
        Add<Selectable>(types)
            .Field<&Selectable::_interactable>("_interactable", Publish::No)
            .Field<&Selectable::_target>("_target", Publish::No);
        Add<Toggle>(types)
            .Field<&Toggle::_isOn>("_isOn", Publish::No)
            .Field<&Toggle::_graphic>("_graphic", Publish::No)
            .Field<&Toggle::_group>("_group", Publish::No);
        // The value is stored as the raw member, not through set_value; the limits minValue and
        // maxValue are public and were described with the class.
        Add<Slider>(types)
            .Field<&Slider::_value>("_value", Publish::No)
            .Field<&Slider::_fill>("_fill", Publish::No)
            .Field<&Slider::_handle>("_handle", Publish::No);
        Add<ScrollRect>(types)
            .Field<&ScrollRect::_content>("_content", Publish::No)
            .Field<&ScrollRect::_viewport>("_viewport", Publish::No);
        // _textComponent and _placeholder refer to other elements, while _text is the field's own
        // content, kept apart from whatever the text component holds.
        Add<InputField>(types)
            .Field<&InputField::_text>("_text", Publish::No)
            .Field<&InputField::_textComponent>("_textComponent", Publish::No)
            .Field<&InputField::_placeholder>("_placeholder", Publish::No);
    }
    /// More members for a class described already.
    template <class T>
    static ClassBuilder<T> Add(TypeRegistry& types) {
        // Looks the class up by its C++ type, so the published name need not be repeated here.
        const ClassInfo* info = types.Find<T>();
        // Makes a wrong order of registration fail with a clear error; without the check the next
        // line would dereference null.
        if (!info) throw Error("the class must be described before its stored fields");
        // Find hands out a pointer to const, but the builder has to append to the existing entry.
        // The cast lets it extend that entry in place, keeping the members described earlier.
        return ClassBuilder<T>(const_cast<ClassInfo&>(*info));
    }
};

namespace {

// Covers placement and the canvas itself. Each enum comes just before the class that has a field
// for it: RenderMode before Canvas, ScaleMode before CanvasScaler.
void DescribeLayout(TypeRegistry& types) {
    DescribeRectTransform(types);
    types.Enum<RenderMode>("Tessel.RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
    // isRootCanvas and rootCanvas have a getter only, so they can be read but not assigned.
    // worldCamera and scaleFactor go through setters, unlike renderMode and the sorting members,
    // which are written directly.
    DescribeComponent<Canvas>(types, "Tessel.Canvas")
        .Base<Component>()
        .Field<&Canvas::renderMode>("renderMode")
        .Field<&Canvas::planeDistance>("planeDistance")
        .Field<&Canvas::overrideSorting>("overrideSorting")
        .Field<&Canvas::sortingOrder>("sortingOrder")
        .Field<&Canvas::sortingLayerName>("sortingLayerName")
        .Property<&Canvas::worldCamera, &Canvas::set_worldCamera>("worldCamera")
        .Property<&Canvas::scaleFactor, &Canvas::set_scaleFactor>("scaleFactor")
        .Property<&Canvas::isRootCanvas>("isRootCanvas")
        .Property<&Canvas::rootCanvas>("rootCanvas");
    types.Enum<ScaleMode>("Tessel.ScaleMode")
        .Value("ConstantPixelSize", ScaleMode::ConstantPixelSize)
        .Value("ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize);
    // This scaleFactor is a plain member of the scaler and distinct from the Canvas property of
    // the same name, which has a setter.
    DescribeComponent<CanvasScaler>(types, "Tessel.CanvasScaler")
        .Base<Component>()
        .Field<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .Field<&CanvasScaler::scaleFactor>("scaleFactor");
}

void DescribeGraphics(TypeRegistry& types) {
    // No constructor or factory is listed; a sprite is made through the static Create, and its
    // texture, rect and pivot are read-only afterwards.
    types.Class<Sprite>("Tessel.Sprite")
        .Base<Object>()
        .Function<&Sprite::Create>("Create")
        .Property<&Sprite::texture>("texture")
        .Property<&Sprite::rect>("rect")
        .Property<&Sprite::pivot>("pivot");
    // The shared base of Image, RawImage, Text and InlineSprites, entered with Class and not
    // DescribeComponent. mainTexture is virtual, and a call through a pointer to a virtual member
    // still reaches the override, so the one entry here also gives the right texture for
    // InlineSprites.
    types.Class<Graphic>("Tessel.Graphic")
        .Base<Component>()
        .Property<&Graphic::color, &Graphic::set_color>("color")
        .Field<&Graphic::raycastTarget>("raycastTarget")
        .Property<&Graphic::material, &Graphic::set_material>("material")
        .Property<&Graphic::mainTexture>("mainTexture")
        .Property<&Graphic::rectTransform>("rectTransform")
        .Property<&Graphic::canvas>("canvas")
        .Method<&Graphic::SetVerticesDirty>("SetVerticesDirty")
        .Method<&Graphic::SetAllDirty>("SetAllDirty");
    DescribeComponent<Image>(types, "Tessel.Image")
        .Base<Graphic>()
        .Property<&Image::sprite, &Image::set_sprite>("sprite")
        .Field<&Image::preserveAspect>("preserveAspect")
        .Method<&Image::SetNativeSize>("SetNativeSize");
    DescribeComponent<RawImage>(types, "Tessel.RawImage")
        .Base<Graphic>()
        .Property<&RawImage::texture, &RawImage::set_texture>("texture")
        .Property<&RawImage::uvRect, &RawImage::set_uvRect>("uvRect");
    // Has no members to offer; the entry makes the component itself known by name.
    DescribeComponent<RectMask2D>(types, "Tessel.RectMask2D").Base<Component>();
    DescribeComponent<Mask>(types, "Tessel.Mask")
        .Base<Component>()
        .Field<&Mask::showMaskGraphic>("showMaskGraphic")
        .Property<&Mask::graphic>("graphic");
}

// Describes fonts, the generator that lays text out, its input and result types, and last the Text
// component that uses them.
void DescribeText(TypeRegistry& types) {
    // The values come from the C++ enum and only the names are spelled out, so reordering the enum
    // keeps the pairs right. A new enumerator needs its own line here.
    types.Enum<TextAnchor>("Tessel.TextAnchor")
        .Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight);
    types.Enum<HorizontalWrapMode>("Tessel.HorizontalWrapMode")
        .Value("Wrap", HorizontalWrapMode::Wrap)
        .Value("Overflow", HorizontalWrapMode::Overflow);
    // Overflow appears in HorizontalWrapMode too; the two do not clash because each name belongs
    // to its own enum type.
    types.Enum<VerticalWrapMode>("Tessel.VerticalWrapMode")
        .Value("Truncate", VerticalWrapMode::Truncate)
        .Value("Overflow", VerticalWrapMode::Overflow);
    types.Enum<FontStyle>("Tessel.FontStyle")
        .Value("Normal", FontStyle::Normal)
        .Value("Bold", FontStyle::Bold)
        .Value("Italic", FontStyle::Italic)
        .Value("BoldAndItalic", FontStyle::BoldAndItalic);
    // A font is built from the bytes of a font file. HasCharacter is wrapped in a lambda because
    // it is offered with a string, while the C++ method takes a single character.
    types.Class<Font>("Tessel.Font")
        .Base<Object>()
        .Factory<[](const Bytes& file) { return Object::New<Font>(file); }>()
        .StaticProperty<&Font::Default>("Default")
        .Method<[](Font& f, const std::string& c) {
            // Decoding comes first because one character may take several bytes: "é" is two bytes
            // in UTF-8 but one entry in chars.
            const auto chars = DecodeUtf8(c);
            // Only the first character counts, so "AB" asks about A alone. The empty test must
            // stay on the left, since front() on an empty vector is undefined; an empty string
            // answers false.
            return !chars.empty() && f.HasCharacter(chars.front());
        }>("HasCharacter");
    types.Class<TextGenerationSettings>("Tessel.TextGenerationSettings")
        .Constructor<>()
        .Field<&TextGenerationSettings::fontSize>("fontSize")
        .Field<&TextGenerationSettings::fontStyle>("fontStyle")
        .Field<&TextGenerationSettings::color>("color")
        .Field<&TextGenerationSettings::textAnchor>("textAnchor")
        .Field<&TextGenerationSettings::richText>("richText")
        .Field<&TextGenerationSettings::horizontalOverflow>("horizontalOverflow")
        .Field<&TextGenerationSettings::verticalOverflow>("verticalOverflow")
        .Field<&TextGenerationSettings::lineSpacing>("lineSpacing")
        .Field<&TextGenerationSettings::spriteTags>("spriteTags")
        .Field<&TextGenerationSettings::generationExtents>("generationExtents")
        .Field<&TextGenerationSettings::pivot>("pivot")
        .Field<&TextGenerationSettings::scaleFactor>("scaleFactor");
    // Only fields are listed, with no constructor, and the same holds for UICharInfo below.
    types.Class<UILineInfo>("Tessel.UILineInfo")
        .Field<&UILineInfo::startCharIdx>("startCharIdx")
        .Field<&UILineInfo::height>("height")
        .Field<&UILineInfo::topY>("topY");
    types.Class<UICharInfo>("Tessel.UICharInfo")
        .Field<&UICharInfo::cursorPos>("cursorPos")
        .Field<&UICharInfo::charWidth>("charWidth");
    // The published names differ from the C++ ones: Vertex is known as Tessel.UIVertex and its uv
    // as uv0. A lookup by name has to use the published form.
    types.Class<Vertex>("Tessel.UIVertex")
        .Field<&Vertex::position>("position")
        .Field<&Vertex::color>("color")
        .Field<&Vertex::uv>("uv0");
    // Populate and the two size queries are methods, while the results are getters without
    // setters, so they can be read but not replaced from outside.
    types.Class<TextGenerator>("Tessel.TextGenerator")
        .Constructor<>()
        .Method<&TextGenerator::Populate>("Populate")
        .Method<&TextGenerator::GetPreferredWidth>("GetPreferredWidth")
        .Method<&TextGenerator::GetPreferredHeight>("GetPreferredHeight")
        .Property<&TextGenerator::verts>("verts")
        .Property<&TextGenerator::lines>("lines")
        .Property<&TextGenerator::characters>("characters")
        .Property<&TextGenerator::sprites>("sprites")
        .Property<&TextGenerator::vertexCount>("vertexCount")
        .Property<&TextGenerator::lineCount>("lineCount")
        .Property<&TextGenerator::characterCount>("characterCount")
        .Property<&TextGenerator::rectExtents>("rectExtents");
    // preferredWidth, preferredHeight and pixelsPerUnit are read-only. The lambda for
    // GetGenerationSettings makes an ordinary virtual call, so when the object is a MeshText its
    // override supplies the settings, and MeshText needs no entry of its own for it.
    DescribeComponent<Text>(types, "Tessel.Text")
        .Base<Graphic>()
        .Property<&Text::text, &Text::set_text>("text")
        .Property<&Text::font, &Text::set_font>("font")
        .Property<&Text::fontSize, &Text::set_fontSize>("fontSize")
        .Property<&Text::fontStyle, &Text::set_fontStyle>("fontStyle")
        .Property<&Text::alignment, &Text::set_alignment>("alignment")
        .Property<&Text::supportRichText, &Text::set_supportRichText>("supportRichText")
        .Property<&Text::horizontalOverflow, &Text::set_horizontalOverflow>("horizontalOverflow")
        .Property<&Text::verticalOverflow, &Text::set_verticalOverflow>("verticalOverflow")
        .Property<&Text::lineSpacing, &Text::set_lineSpacing>("lineSpacing")
        .Property<&Text::preferredWidth>("preferredWidth")
        .Property<&Text::pixelsPerUnit>("pixelsPerUnit")
        .Property<&Text::bestFit, &Text::set_bestFit>("bestFit")
        .Property<&Text::bestFitMinSize, &Text::set_bestFitMinSize>("bestFitMinSize")
        .Property<&Text::bestFitMaxSize, &Text::set_bestFitMaxSize>("bestFitMaxSize")
        .Property<&Text::preferredHeight>("preferredHeight")
        .Property<[](Text& t) { return t.cachedTextGenerator(); }>("cachedTextGenerator")
        .Method<[](Text& t, Vector2 extents) { return t.GetGenerationSettings(extents); }>("GetGenerationSettings");
}

// Runs after DescribeText because MeshText derives from Text. InlineSprite and InlineSprites are
// two types: the first is a plain record of one sprite's character, number and box, the second the
// component that draws them.
void DescribeMeshText(TypeRegistry& types) {
    types.Class<InlineSprite>("Tessel.InlineSprite")
        .Field<&InlineSprite::charIndex>("charIndex")
        .Field<&InlineSprite::spriteIndex>("spriteIndex")
        .Field<&InlineSprite::box>("box");
    // The factory takes no arguments and gives an asset without sprites; the sprites list is then
    // filled through its field. Its order matters, since a tag's number is the position in that
    // list.
    types.Class<SpriteAsset>("Tessel.SpriteAsset")
        .Base<Object>()
        .Factory<[] { return Object::New<SpriteAsset>(); }>()
        .Field<&SpriteAsset::sprites>("sprites")
        .Property<&SpriteAsset::texture>("texture");
    // SetSprites takes a span, which owns nothing, so the lambda accepts a vector and lets it
    // convert. The vector outlives the call, and with it the span. Ids 2, 0 give two tags, for
    // sprite 2 and then sprite 0.
    DescribeComponent<MeshText>(types, "Tessel.MeshText")
        .Base<Text>()
        .Property<&MeshText::spriteAsset, &MeshText::set_spriteAsset>("spriteAsset")
        .Method<[](MeshText& t, const std::vector<std::int32_t>& ids) { t.SetSprites(ids); }>("SetSprites");
    // set_owner only stores the reference, so assigning owner does not by itself touch the owner's
    // side of the link.
    DescribeComponent<InlineSprites>(types, "Tessel.InlineSprites")
        .Base<Graphic>()
        .Property<&InlineSprites::owner, &InlineSprites::set_owner>("owner");
}

void DescribeEvents(TypeRegistry& types) {
    // A record of one pointer's state. Every member is a plain field, so listeners can write to it
    // as well as read it.
    types.Class<PointerEventData>("Tessel.PointerEventData")
        .Field<&PointerEventData::pointerId>("pointerId")
        .Field<&PointerEventData::position>("position")
        .Field<&PointerEventData::delta>("delta")
        .Field<&PointerEventData::pressPosition>("pressPosition")
        .Field<&PointerEventData::pointerEnter>("pointerEnter")
        .Field<&PointerEventData::pointerPress>("pointerPress")
        .Field<&PointerEventData::rawPointerPress>("rawPointerPress")
        .Field<&PointerEventData::pointerDrag>("pointerDrag")
        .Field<&PointerEventData::currentRaycast>("currentRaycast")
        .Field<&PointerEventData::clickCount>("clickCount")
        .Field<&PointerEventData::clickTime>("clickTime")
        .Field<&PointerEventData::dragging>("dragging");
    DescribeComponent<GraphicRaycaster>(types, "Tessel.GraphicRaycaster").Base<Component>();
    // IsPointerOverGameObject is overloaded, and the address of an overloaded function does not
    // say which one is meant. Each lambda picks one by its call, and both are offered under one
    // name, told apart by whether a pointer id is passed.
    DescribeComponent<EventSystem>(types, "Tessel.EventSystem")
        .Base<Component>()
        .StaticProperty<&EventSystem::current>("current")
        .Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold")
        .Method<[](EventSystem& e) { return e.IsPointerOverGameObject(); }>("IsPointerOverGameObject")
        .Method<[](EventSystem& e, std::int32_t id) { return e.IsPointerOverGameObject(id); }>(
            "IsPointerOverGameObject");
    // The handlers are plain fields and can be assigned, unlike the onClick and onValueChanged of
    // the widgets, which have no setter.
    DescribeComponent<EventTrigger>(types, "Tessel.EventTrigger")
        .Base<Component>()
        .Field<&EventTrigger::onEnter>("onEnter")
        .Field<&EventTrigger::onExit>("onExit")
        .Field<&EventTrigger::onDown>("onDown")
        .Field<&EventTrigger::onUp>("onUp")
        .Field<&EventTrigger::onClick>("onClick")
        .Field<&EventTrigger::onBeginDrag>("onBeginDrag")
        .Field<&EventTrigger::onDrag>("onDrag")
        .Field<&EventTrigger::onEndDrag>("onEndDrag");
}

// Selectable has to be described before DescribeMoreWidgets runs, because Toggle, Slider and
// InputField build on it as Button does here.
void DescribeWidgets(TypeRegistry& types) {
    types.Class<Signal>("Tessel.Signal")
        .Method<&Signal::AddListener>("AddListener")
        .Method<&Signal::RemoveListener>("RemoveListener")
        .Method<&Signal::RemoveAllListeners>("RemoveAllListeners")
        .Method<&Signal::Invoke>("Invoke");
    DescribeComponent<Selectable>(types, "Tessel.Selectable")
        .Base<Component>()
        .Property<&Selectable::interactable, &Selectable::set_interactable>("interactable")
        .Property<&Selectable::targetGraphic, &Selectable::set_targetGraphic>("targetGraphic")
        .Field<&Selectable::normalColor>("normalColor")
        .Field<&Selectable::highlightedColor>("highlightedColor")
        .Field<&Selectable::pressedColor>("pressedColor")
        .Field<&Selectable::disabledColor>("disabledColor")
        .Method<&Selectable::IsPressed>("IsPressed");
    // The lambda gives onClick a getter and no setter: listeners can be added to the signal, but
    // the button's signal cannot be swapped for another.
    DescribeComponent<Button>(types, "Tessel.Button")
        .Base<Selectable>()
        .Property<[](Button& w) { return w.onClick; }>("onClick");
}

// Describes one SignalOf type under the given name, with the same four methods as Signal.
template <class S>
void DescribeSignal(TypeRegistry& types, const char* name) {
    // The builder's type depends on S, so each member template call needs the word template;
    // without it the compiler would read the following < as less-than.
    types.Class<S>(name)
        .template Method<&S::AddListener>("AddListener")
        .template Method<&S::RemoveListener>("RemoveListener")
        .template Method<&S::RemoveAllListeners>("RemoveAllListeners")
        .template Method<&S::Invoke>("Invoke");
}

// Each SignalOf instantiation is a separate C++ type without a common entry, so a signal with a
// new argument type needs its own line and its own name here.
void DescribeMoreWidgets(TypeRegistry& types) {
    DescribeSignal<SignalOf<bool>>(types, "Tessel.BoolSignal");
    DescribeSignal<SignalOf<float>>(types, "Tessel.FloatSignal");
    DescribeSignal<SignalOf<Vector2>>(types, "Tessel.Vector2Signal");
    DescribeSignal<SignalOf<std::string>>(types, "Tessel.TextSignal");
    DescribeComponent<ToggleGroup>(types, "Tessel.ToggleGroup")
        .Base<Component>()
        .Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff")
        .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn");
    // graphic is the toggle's own and separate from targetGraphic, which comes from Selectable.
    // isOn goes through set_isOn, and SetIsOnWithoutNotify is offered beside it as a method.
    DescribeComponent<Toggle>(types, "Tessel.Toggle")
        .Base<Selectable>()
        .Property<&Toggle::isOn, &Toggle::set_isOn>("isOn")
        .Method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify")
        .Property<&Toggle::graphic, &Toggle::set_graphic>("graphic")
        .Property<&Toggle::group, &Toggle::set_group>("group")
        .Property<[](Toggle& w) { return w.onValueChanged; }>("onValueChanged");
    // value and normalizedValue are two properties with setters of their own, whereas the limits
    // and wholeNumbers are bare members. The fill and handle rectangles are optional to describe
    // but stored as _fill and _handle by CanvasFields.
    DescribeComponent<Slider>(types, "Tessel.Slider")
        .Base<Selectable>()
        .Field<&Slider::minValue>("minValue")
        .Field<&Slider::maxValue>("maxValue")
        .Field<&Slider::wholeNumbers>("wholeNumbers")
        .Property<&Slider::value, &Slider::set_value>("value")
        .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify")
        .Property<&Slider::normalizedValue, &Slider::set_normalizedValue>("normalizedValue")
        .Property<&Slider::fillRect, &Slider::set_fillRect>("fillRect")
        .Property<&Slider::handleRect, &Slider::set_handleRect>("handleRect")
        .Property<[](Slider& w) { return w.onValueChanged; }>("onValueChanged");
    types.Enum<MovementType>("Tessel.MovementType")
        .Value("Unrestricted", MovementType::Unrestricted)
        .Value("Elastic", MovementType::Elastic)
        .Value("Clamped", MovementType::Clamped);
    // Derives from Component and not from Selectable, so it has no interactable state or state
    // colours. velocity is a writable field, and StopMovement is offered next to it.
    DescribeComponent<ScrollRect>(types, "Tessel.ScrollRect")
        .Base<Component>()
        .Property<&ScrollRect::content, &ScrollRect::set_content>("content")
        .Property<&ScrollRect::viewport, &ScrollRect::set_viewport>("viewport")
        .Field<&ScrollRect::horizontal>("horizontal")
        .Field<&ScrollRect::vertical>("vertical")
        .Field<&ScrollRect::inertia>("inertia")
        .Field<&ScrollRect::movementType>("movementType")
        .Field<&ScrollRect::decelerationRate>("decelerationRate")
        .Field<&ScrollRect::elasticity>("elasticity")
        .Field<&ScrollRect::velocity>("velocity")
        .Property<&ScrollRect::normalizedPosition, &ScrollRect::set_normalizedPosition>("normalizedPosition")
        .Method<&ScrollRect::StopMovement>("StopMovement")
        .Property<[](ScrollRect& w) { return w.onValueChanged; }>("onValueChanged");
    types.Enum<ContentType>("Tessel.ContentType")
        .Value("Standard", ContentType::Standard)
        .Value("IntegerNumber", ContentType::IntegerNumber)
        .Value("DecimalNumber", ContentType::DecimalNumber)
        .Value("Password", ContentType::Password);
    types.Enum<LineType>("Tessel.LineType")
        .Value("SingleLine", LineType::SingleLine)
        .Value("MultiLineSubmit", LineType::MultiLineSubmit)
        .Value("MultiLineNewline", LineType::MultiLineNewline);
    // isFocused is read-only; focus is asked for through ActivateInputField and
    // DeactivateInputField. The caret and the selection anchor can be set, but the selection focus
    // can only be read. Both signals are getter-only, as with the other widgets.
    DescribeComponent<InputField>(types, "Tessel.InputField")
        .Base<Selectable>()
        .Property<&InputField::text, &InputField::set_text>("text")
        .Property<&InputField::textComponent, &InputField::set_textComponent>("textComponent")
        .Property<&InputField::placeholder, &InputField::set_placeholder>("placeholder")
        .Field<&InputField::characterLimit>("characterLimit")
        .Field<&InputField::contentType>("contentType")
        .Field<&InputField::lineType>("lineType")
        .Field<&InputField::readOnly>("readOnly")
        .Field<&InputField::caretColor>("caretColor")
        .Field<&InputField::selectionColor>("selectionColor")
        .Property<&InputField::isFocused>("isFocused")
        .Method<&InputField::ActivateInputField>("ActivateInputField")
        .Method<&InputField::DeactivateInputField>("DeactivateInputField")
        .Property<&InputField::caretPosition, &InputField::set_caretPosition>("caretPosition")
        .Property<&InputField::selectionAnchorPosition, &InputField::set_selectionAnchorPosition>(
            "selectionAnchorPosition")
        .Property<&InputField::selectionFocusPosition>("selectionFocusPosition")
        .Method<&InputField::SelectAll>("SelectAll")
        .Property<[](InputField& w) { return w.onValueChanged; }>("onValueChanged")
        .Property<[](InputField& w) { return w.onEndEdit; }>("onEndEdit");
}

void DescribeImmediateGui(TypeRegistry& types) {
    types.Class<GuiStyle>("Tessel.GuiStyle")
        .Constructor<>()
        .Field<&GuiStyle::fontSize>("fontSize")
        .Field<&GuiStyle::textColor>("textColor")
        .Field<&GuiStyle::background>("background")
        .Field<&GuiStyle::wordWrap>("wordWrap")
        .Field<&GuiStyle::alignment>("alignment");
    // Everything here is static, so no Gui object is needed. Label has two overloads, and the
    // casts choose between them by exact signature; a change to either parameter list in C++ must
    // be repeated in its cast or this stops compiling.
    types.Class<Gui>("Tessel.Gui")
        .StaticProperty<&Gui::color, &Gui::set_color>("color")
        .Function<static_cast<void (*)(Rect, const std::string&)>(&Gui::Label)>("Label")
        .Function<static_cast<void (*)(Rect, const std::string&, const GuiStyle&)>(&Gui::Label)>("Label")
        .Function<&Gui::Box>("Box")
        .Function<&Gui::Toggle>("Toggle")
        .Function<&Gui::Button>("Button");
}

// The bases come first: LayoutGroup, then HorizontalOrVerticalLayoutGroup, then the concrete
// groups.
void DescribeLayoutGroups(TypeRegistry& types) {
    DescribeComponent<LayoutElement>(types, "Tessel.LayoutElement")
        .Base<Component>()
        .Field<&LayoutElement::ignoreLayout>("ignoreLayout")
        .Field<&LayoutElement::minWidth>("minWidth")
        .Field<&LayoutElement::minHeight>("minHeight")
        .Field<&LayoutElement::preferredWidth>("preferredWidth")
        .Field<&LayoutElement::preferredHeight>("preferredHeight")
        .Field<&LayoutElement::flexibleWidth>("flexibleWidth")
        .Field<&LayoutElement::flexibleHeight>("flexibleHeight");
    // The second constructor is described by its types alone. All four are the same integer type,
    // so arguments given in the wrong order are not caught.
    types.Class<RectOffset>("Tessel.RectOffset")
        .Constructor<>()
        .Constructor<std::int32_t, std::int32_t, std::int32_t, std::int32_t>()
        .Field<&RectOffset::left>("left")
        .Field<&RectOffset::right>("right")
        .Field<&RectOffset::top>("top")
        .Field<&RectOffset::bottom>("bottom");
    // Entered with Class like Graphic, as is the class after it; the vertical, horizontal and grid
    // groups below use DescribeComponent.
    types.Class<LayoutGroup>("Tessel.LayoutGroup")
        .Base<Component>()
        .Field<&LayoutGroup::padding>("padding")
        .Field<&LayoutGroup::childAlignment>("childAlignment")
        .Method<&LayoutGroup::SetLayout>("SetLayout");
    types.Class<HorizontalOrVerticalLayoutGroup>("Tessel.HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Field<&HorizontalOrVerticalLayoutGroup::spacing>("spacing")
        .Field<&HorizontalOrVerticalLayoutGroup::childControlWidth>("childControlWidth")
        .Field<&HorizontalOrVerticalLayoutGroup::childControlHeight>("childControlHeight")
        .Field<&HorizontalOrVerticalLayoutGroup::childForceExpandWidth>("childForceExpandWidth")
        .Field<&HorizontalOrVerticalLayoutGroup::childForceExpandHeight>("childForceExpandHeight");
    // Adds nothing of its own: spacing and the child settings come from the direct base, padding
    // and alignment from LayoutGroup beyond it.
    DescribeComponent<VerticalLayoutGroup>(types, "Tessel.VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    DescribeComponent<HorizontalLayoutGroup>(types, "Tessel.HorizontalLayoutGroup")
        .Base<HorizontalOrVerticalLayoutGroup>();
    types.Enum<GridConstraint>("Tessel.GridConstraint")
        .Value("Flexible", GridConstraint::Flexible)
        .Value("FixedColumnCount", GridConstraint::FixedColumnCount)
        .Value("FixedRowCount", GridConstraint::FixedRowCount);
    types.Enum<GridAxis>("Tessel.GridAxis")
        .Value("Horizontal", GridAxis::Horizontal)
        .Value("Vertical", GridAxis::Vertical);
    // Derives straight from LayoutGroup, so its spacing is a separate member from that of the row
    // and column groups, and their child settings do not apply to it.
    DescribeComponent<GridLayoutGroup>(types, "Tessel.GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field<&GridLayoutGroup::cellSize>("cellSize")
        .Field<&GridLayoutGroup::spacing>("spacing")
        .Field<&GridLayoutGroup::constraint>("constraint")
        .Field<&GridLayoutGroup::constraintCount>("constraintCount")
        .Field<&GridLayoutGroup::startAxis>("startAxis");
}

}  // namespace

// The order carries meaning: Graphic precedes Text, Text precedes MeshText, and Selectable
// precedes the widgets built on it. Put a new Describe call after those of its bases and before
// CanvasFields.
void RegisterCanvasTypes(TypeRegistry& types) {
    DescribeLayout(types);
    DescribeGraphics(types);
    DescribeText(types);
    DescribeMeshText(types);
    DescribeEvents(types);
    DescribeWidgets(types);
    DescribeMoreWidgets(types);
    DescribeLayoutGroups(types);
    DescribeImmediateGui(types);
    // Must follow all the calls above, since Add throws for a class not yet described. Such an
    // error leaves this function at once, so the two steps below do not run.
    CanvasFields::Describe(types);
    RegisterCanvasAssetKinds();
    Canvas::Install();
}

}  // namespace Tessel
