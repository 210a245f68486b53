/*
 * Loads one background texture at a time and shows it on every listed background object. Load arms
 * a controller whose callback, SetTextureInner, replaces the old texture and hands the new one to
 * each object's component; cancelling clears that callback, so a late texture is destroyed instead
 * of shown. The singleton owns the texture, and a component owns only the sprite made from it.
 * Components listen for screen resizes while enabled and leave the list when destroyed.
 */
#include "platform/CommonBG.h"

#include <algorithm>
#include <typeinfo>

#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/web/DownloadHandler.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/BaseLogger.h"
#include "platform/ScreenResizeHelper.h"
#include "platform/SimpleLoader.h"

namespace Vesk::Plugins::UI {

using Base::BaseLogger;
using Tessel::Ref;
using Tessel::SceneObject;
using Tessel::Texture2D;
using Utils::ScreenResizeHelper;
using Utils::SimpleLoader;

namespace {

/// The resize callback of one background component: equal for the same component, so that it can
/// be taken out again, and harmless once the component has gone.
class ResizeTarget final : public Tessel::Delegate<void()>::Target {
public:
    explicit ResizeTarget(CommonBG::CommonBGComponet* component) : _component(component) {}
    void Invoke() override {
        if (_component) _component->ResizeImg();
    }
    bool Equals(const Target& other) const override {
        auto* same = dynamic_cast<const ResizeTarget*>(&other);
        return same && same->_component.Get() == _component.Get();
    }
    std::string Describe() const override { return "CommonBGComponet.ResizeImg"; }

private:
    Ref<CommonBG::CommonBGComponet> _component;
};

}  // namespace

const std::shared_ptr<CommonBG>& CommonBG::Instance() {
    static const std::shared_ptr<CommonBG> instance = std::make_shared<CommonBG>();
    return instance;
}

// An empty object with an empty type name means a failed load and stays silent; with a type name
// it means a result of the wrong kind.
void CommonBG::CallbackController::onLoadFinished(const Ref<Tessel::Object>& obj, const std::string& typeName) {
    Tessel::Object* object = obj.Get();
    if (!object) {
        // The load failed (the loader has logged), or gave something of no class at all.
        if (!typeName.empty()) BaseLogger::Error("CommonBG load res not a texture ({0})", typeName);
        return;
    }
    // Compares the exact class, so a class derived from Texture2D is refused too; the cast below
    // relies on this.
    if (typeid(*object) != typeid(Texture2D)) {
        BaseLogger::Error("CommonBG load res not a texture ({0})", object->GetClass().fullName());
        return;
    }
    auto* tex = static_cast<Texture2D*>(object);
    // A copy: applying the texture finishes the load, which clears this controller's callback.
    if (const SetCommonBGTexture callback = commonBGCallback)
        callback(tex);
    else
        Tessel::Object::DestroyImmediate(tex);  // a superseded load leaves nothing behind
}

// An ordinary function that returns the loader's routine: the old load is cancelled and the new
// controller armed at the call, before the routine runs.
Tessel::Routine CommonBG::Load(const std::string& bgPath) {
    CancelLoad();
    auto controller = std::make_shared<CallbackController>();
    controller->commonBGCallback = SetCommonBGTexture(Instance(), &CommonBG::SetTextureInner);
    _curCBController = controller;
    // The lambda shares ownership of its controller, so a superseded load still finds it alive,
    // with its callback cleared.
    auto finished = SimpleLoader::OnLoadFinished::FromLambda([controller](const SimpleLoader::LoadedObject& obj) {
        if (std::holds_alternative<std::monostate>(obj)) return;
        if (const auto* object = std::get_if<Ref<Tessel::Object>>(&obj)) {
            if (*object) controller->onLoadFinished(*object, {});
            return;
        }
        const char* kind = std::holds_alternative<std::string>(obj)     ? "text"
                           : std::holds_alternative<Tessel::Bytes>(obj) ? "bytes"
                                                                        : "DownloadHandler";
        controller->onLoadFinished({}, kind);
    });
    return SimpleLoader::Load(bgPath, std::move(finished), nullptr, true);
}

void CommonBG::Init(const std::string& bgPath) {
    Base::BaseCoroutineHelper::Instance().StartCoroutine(CoroutineInit(bgPath));
}

Tessel::Routine CommonBG::CoroutineInit(const std::string& bgPath) {
    // Runs at the call, not at the routine's first step. Backgrounds added before this are no
    // longer listed and get no further textures.
    Destroy();
    return Load(bgPath);
}

void CommonBG::Reload(const std::string& bgPath) {
    // Unlike Init, this keeps the list and the old texture, which stays visible until the new one
    // arrives.
    Base::BaseCoroutineHelper::Instance().StartCoroutine(Load(bgPath));
}

void CommonBG::Destroy() {
    // Drops the references only; the background objects themselves live on.
    _bgList.clear();
    ClearRes();
}

void CommonBG::CancelLoad() {
    if (!_curCBController) return;
    // Resetting our pointer alone would not stop the load, because its lambda holds the same
    // controller.
    _curCBController->commonBGCallback = nullptr;
    _curCBController.reset();
}

void CommonBG::ClearRes() {
    // Cancelled first, so that a load still under way can't set a texture after the clearing.
    CancelLoad();
    if (_tex) Tessel::Object::DestroyImmediate(_tex.Get());
    _tex = nullptr;
}

void CommonBG::SetTextureInner(Texture2D* tex) {
    // The sprites still refer to the old texture here; the loop below replaces them within the
    // same call.
    if (_tex && _tex.Get() != tex) Tessel::Object::DestroyImmediate(_tex.Get());
    _tex = tex;
    // Runs from the end so that erasing is harmless to the walk: removing entry 1 of 3 moves only
    // the old entry 2, which was already visited.
    for (std::size_t i = _bgList.size(); i-- > 0;) {
        SceneObject* bg = _bgList[i].Get();
        if (!bg) {
            BaseLogger::Error("CommonBG: a background object was destroyed without notice of its removal");
            _bgList.erase(_bgList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (auto* component = bg->GetComponent<CommonBGComponet>())
            component->SetTexture(tex);
        else
            BaseLogger::Error("CommonBG set {0} not have CommonBGComponet", bg->name());
    }
    BaseLogger::Assert(_curCBController != nullptr, "CommonBG _curCBController is null");
    CancelLoad();  // the load is finished
}

SceneObject* CommonBG::AddBG(Tessel::Transform& parent) {
    auto* bg = SceneObject::Create("CommonBG_go");
    auto* component = bg->AddComponent<CommonBGComponet>();
    // Relies on Awake having filled _rectTrans and _img; without them the component's setters
    // return without effect.
    component->SetParent(parent);
    // The texture may still be null, in which case the background stays transparent until
    // SetTextureInner reaches it through the list.
    component->SetTexture(_tex.Get());
    component->ResizeImg();
    _bgList.emplace_back(bg);
    return bg;
}

void CommonBG::RemoveBG(SceneObject* bgGO) {
    // Only ends the texture updates; the object stays alive with the sprite it has.
    Forget(bgGO);
}

void CommonBG::DestroyBG(SceneObject* bgGO) {
    // The list entry is not touched here: the component's OnDestroy takes it out through Forget.
    if (Tessel::Object::IsAlive(bgGO)) Tessel::Object::DestroyImmediate(bgGO);
}

void CommonBG::Forget(const SceneObject* bgGO) {
    // Compares live pointers, so a null argument removes the entries whose object has gone.
    std::erase_if(_bgList, [bgGO](const Ref<SceneObject>& bg) { return bg.Get() == bgGO; });
}

void CommonBG::CommonBGComponet::Awake() {
    _rectTrans = dynamic_cast<Tessel::RectTransform*>(transform());
    if (!_rectTrans) _rectTrans = sceneObject()->AddComponent<Tessel::RectTransform>();
    _img = sceneObject()->AddComponent<Tessel::Image>();
    _img->set_enabled(true);
}

Tessel::Delegate<void()> CommonBG::CommonBGComponet::ResizeCallback() {
    // Makes a new target at each call. Removal works because targets are compared by component, so
    // the delegate that was added need not be kept.
    return Tessel::Delegate<void()>(std::make_shared<ResizeTarget>(this));
}

void CommonBG::CommonBGComponet::OnEnable() {
    // The flag keeps repeated enabling from registering the callback twice.
    if (!_hasAddCB) ScreenResizeHelper::AddCallback(ResizeCallback());
    _hasAddCB = true;
    if (_img) _img->set_enabled(true);
    // No resize callback arrives while disabled, so the size is brought up to date here.
    ResizeImg();
}

void CommonBG::CommonBGComponet::OnDisable() {
    if (!_hasAddCB) return;
    ScreenResizeHelper::RemoveCallback(ResizeCallback());
    _hasAddCB = false;
}

void CommonBG::CommonBGComponet::OnDestroy() {
    // Covers a component destroyed while still registered; after OnDisable the flag is already
    // false.
    if (_hasAddCB) ScreenResizeHelper::RemoveCallback(ResizeCallback());
    _hasAddCB = false;
    if (_sprite) Tessel::Object::DestroyImmediate(_sprite.Get());
    Instance()->Forget(sceneObject());
}

void CommonBG::CommonBGComponet::SetParent(Tessel::Transform& parent) {
    Tessel::RectTransform* rt = _rectTrans.Get();
    if (!rt) return;
    rt->SetParent(&parent, false);
    rt->SetAsFirstSibling();
    // With both anchors on the centre point, the sizeDelta set by ResizeImg is the full size, not
    // an offset from the parent's.
    rt->set_anchorMin({0.5f, 0.5f});
    rt->set_anchorMax({0.5f, 0.5f});
    rt->set_pivot({0.5f, 0.5f});
    rt->set_localPosition({0, 0, 0});
    rt->set_localRotation(Tessel::Quaternion::identity());
    rt->set_localScale({1, 1, 1});
}

void CommonBG::CommonBGComponet::SetTexture(Texture2D* tex) {
    Tessel::Image* img = _img.Get();
    if (!img) return;
    // Only the sprite goes; the texture belongs to CommonBG and may be shared with other
    // backgrounds.
    if (_sprite) Tessel::Object::DestroyImmediate(_sprite.Get());
    _sprite = nullptr;
    if (Tessel::Object::IsAlive(tex)) {
        // Undoes the zero alpha that the other branch leaves while there is no texture.
        img->set_color(Tessel::Color::white());
        // The rectangle spans the whole texture: one of 1024 by 512 gives (0, 0, 1024, 512).
        _sprite = Tessel::Sprite::Create(
            tex, Tessel::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())), {0, 0});
        img->set_sprite(_sprite.Get());
    } else {
        img->set_sprite(nullptr);
        img->set_color({1, 1, 1, 0});  // invisible until a texture arrives
    }
}

void CommonBG::CommonBGComponet::ResizeImg() {
    Tessel::RectTransform* rt = _rectTrans.Get();
    if (!rt) return;
    float w = 0, h = 0;
    // Asked anew each time, so the one method serves creation, enabling and screen changes.
    ScreenResizeHelper::BGSizeDelta(w, h);
    rt->set_sizeDelta({w, h});
}

void DescribeCommonBG(Tessel::TypeRegistry& types) {
    // The component is published as a type without methods; scripts manage backgrounds through
    // CommonBG.
    Tessel::DescribeComponent<CommonBG::CommonBGComponet>(types, "Vesk.Plugins.UI.CommonBGComponet")
        .Base<Tessel::Component>();
    types.Class<CommonBG>("Vesk.Plugins.UI.CommonBG")
        .StaticProperty<&CommonBG::Instance>("Instance")
        .Method<&CommonBG::Init>("Init")
        .Method<&CommonBG::CoroutineInit>("CoroutineInit")
        .Method<&CommonBG::Reload>("Reload")
        .Method<&CommonBG::Destroy>("Destroy")
        .Method<&CommonBG::AddBG>("AddBG")
        .Method<&CommonBG::RemoveBG>("RemoveBG")
        .Method<&CommonBG::DestroyBG>("DestroyBG");
}

}  // namespace Vesk::Plugins::UI
