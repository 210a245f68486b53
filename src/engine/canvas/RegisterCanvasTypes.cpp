#include "engine/canvas/RegisterCanvasTypes.h"

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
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
    DescribeEvents(types);
    DescribeWidgets(types);
    Canvas::Install();
}

}  // namespace Tessel
