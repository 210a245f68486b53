#include "engine/canvas/RegisterCanvasTypes.h"

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Tessel {

namespace {

void DescribeLayout(TypeRegistry& types) {
    DescribeComponent<RectTransform>(types, "Tessel.RectTransform")
        .Base<Transform>()
        .Property<&RectTransform::anchorMin, &RectTransform::set_anchorMin>("anchorMin")
        .Property<&RectTransform::anchorMax, &RectTransform::set_anchorMax>("anchorMax")
        .Property<&RectTransform::pivot, &RectTransform::set_pivot>("pivot")
        .Property<&RectTransform::sizeDelta, &RectTransform::set_sizeDelta>("sizeDelta")
        .Property<&RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition>("anchoredPosition")
        .Property<&RectTransform::rect>("rect")
        .Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
        .Method<&RectTransform::GetWorldCorners>("GetWorldCorners");
    types.Enum<RenderMode>("Tessel.RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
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
    DescribeComponent<CanvasScaler>(types, "Tessel.CanvasScaler")
        .Base<Component>()
        .Field<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .Field<&CanvasScaler::scaleFactor>("scaleFactor");
}

void DescribeGraphics(TypeRegistry& types) {
    types.Class<Sprite>("Tessel.Sprite")
        .Base<Object>()
        .Function<&Sprite::Create>("Create")
        .Property<&Sprite::texture>("texture")
        .Property<&Sprite::rect>("rect")
        .Property<&Sprite::pivot>("pivot");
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
    DescribeComponent<RectMask2D>(types, "Tessel.RectMask2D").Base<Component>();
}

void DescribeText(TypeRegistry& types) {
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
    types.Enum<VerticalWrapMode>("Tessel.VerticalWrapMode")
        .Value("Truncate", VerticalWrapMode::Truncate)
        .Value("Overflow", VerticalWrapMode::Overflow);
    types.Enum<FontStyle>("Tessel.FontStyle")
        .Value("Normal", FontStyle::Normal)
        .Value("Bold", FontStyle::Bold)
        .Value("Italic", FontStyle::Italic)
        .Value("BoldAndItalic", FontStyle::BoldAndItalic);
    types.Class<Font>("Tessel.Font")
        .Base<Object>()
        .Factory<[](const Bytes& file) { return Object::New<Font>(file); }>()
        .StaticProperty<&Font::Default>("Default")
        .Method<[](Font& f, const std::string& c) {
            const auto chars = DecodeUtf8(c);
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
        .Field<&TextGenerationSettings::generationExtents>("generationExtents")
        .Field<&TextGenerationSettings::pivot>("pivot");
    types.Class<UILineInfo>("Tessel.UILineInfo")
        .Field<&UILineInfo::startCharIdx>("startCharIdx")
        .Field<&UILineInfo::height>("height")
        .Field<&UILineInfo::topY>("topY");
    types.Class<UICharInfo>("Tessel.UICharInfo")
        .Field<&UICharInfo::cursorPos>("cursorPos")
        .Field<&UICharInfo::charWidth>("charWidth");
    types.Class<Vertex>("Tessel.UIVertex")
        .Field<&Vertex::position>("position")
        .Field<&Vertex::color>("color")
        .Field<&Vertex::uv>("uv0");
    types.Class<TextGenerator>("Tessel.TextGenerator")
        .Constructor<>()
        .Method<&TextGenerator::Populate>("Populate")
        .Method<&TextGenerator::GetPreferredWidth>("GetPreferredWidth")
        .Method<&TextGenerator::GetPreferredHeight>("GetPreferredHeight")
        .Property<&TextGenerator::verts>("verts")
        .Property<&TextGenerator::lines>("lines")
        .Property<&TextGenerator::characters>("characters")
        .Property<&TextGenerator::vertexCount>("vertexCount")
        .Property<&TextGenerator::lineCount>("lineCount")
        .Property<&TextGenerator::characterCount>("characterCount")
        .Property<&TextGenerator::rectExtents>("rectExtents");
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
        .Property<&Text::preferredHeight>("preferredHeight")
        .Property<[](Text& t) { return t.cachedTextGenerator(); }>("cachedTextGenerator")
        .Method<[](Text& t, Vector2 extents) { return t.GetGenerationSettings(extents); }>("GetGenerationSettings");
}

void DescribeEvents(TypeRegistry& types) {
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
    DescribeComponent<EventSystem>(types, "Tessel.EventSystem")
        .Base<Component>()
        .StaticProperty<&EventSystem::current>("current")
        .Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold")
        .Method<[](EventSystem& e) { return e.IsPointerOverGameObject(); }>("IsPointerOverGameObject")
        .Method<[](EventSystem& e, std::int32_t id) { return e.IsPointerOverGameObject(id); }>(
            "IsPointerOverGameObject");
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
    DescribeComponent<Button>(types, "Tessel.Button").Base<Selectable>().Field<&Button::onClick>("onClick");
}

}  // namespace

void RegisterCanvasTypes(TypeRegistry& types) {
    DescribeLayout(types);
    DescribeGraphics(types);
    DescribeText(types);
    DescribeEvents(types);
    DescribeWidgets(types);
    Canvas::Install();
}

}  // namespace Tessel
