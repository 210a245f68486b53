/*
 * Runs a character's name plate: a pooled template turned into seven stacked rows that follow the
 * head of the bound view. Gen creates the pad, InitFor takes a root from the manager and starts
 * the load, and OK hands the arrived template to PadDone, which finds the parts and fills them.
 * Before that the content setters only store their values; afterwards they write to the components
 * directly. RePos is the one place that stacks the rows, from the shared arrays of wanted, ready
 * and height values. BindSCV has to come before the first Update. Del hands the plate back with
 * its rows intact, while Destroy takes it apart.
 */
#include "game/nick/NickPad.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/MeshText.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/HeapAllocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "game/sc/SCV.h"
#include "luahost/StrForNH.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckResult.h"
#include "world/duck/DuckUtils.h"
#include "world/load/LoadGoItem.h"

namespace MMO::NickUI {

using Tessel::RectTransform;
using Tessel::SceneObject;
using Tessel::Transform;
using Tessel::Vector3;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DuckDefine;
using Vesk::VeskEngine::Game::DuckLoadMgr;
using Vesk::VeskEngine::Game::DuckUtils;
using Vesk::VeskEngine::Game::LoadGoItem;
using Vesk::VeskEngine::UI::USpriteMgr;
using Vesk::VeskEngine::Utils::StrForNH;

namespace {

// Throws instead of returning null, so callers can use the reference without a check of their own.
NickMgr& Mgr() {
    const auto& mgr = NickMgr::Instance();
    if (!mgr) throw std::runtime_error("NickPad: there is no name-plate manager");
    return *mgr;
}

/// The sprite's own size, or nothing without a sprite.
Tessel::Vector2 Preferred(const Tessel::Image& image) {
    const Tessel::Sprite* sprite = image.sprite();
    if (!sprite) return {0, 0};
    return {sprite->rect().width, sprite->rect().height};
}

// Null in gives null out, and so does an index past the last child. PadDone can therefore nest
// calls down a branch and test only the end result: without a second child on the slider, the
// lookup of the fill below it yields null.
SceneObject* Child(SceneObject* go, std::int32_t index) {
    if (!go || index >= go->transform()->childCount()) return nullptr;
    return go->transform()->GetChild(index)->sceneObject();
}

// Accepts the null that Child may return, so a missing object and a missing component look the
// same to the caller.
template <class T>
T* ComponentOn(SceneObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
}

// Shared by both factories. The range check here is what protects the resPath lookup in InitFor,
// which does not check again. InitFor needs shared_from_this, so it has to run after the
// allocation and cannot be part of a constructor.
template <class T>
std::shared_ptr<BaseNickPad> MakePad(std::int32_t type) {
    if (type < 0 || type >= NickDefine::resNum)
        throw std::out_of_range("NickPad.Gen: plate type " + std::to_string(type) + " is not 0 or 1");
    // The loader is tested before the pad is allocated and before a root is taken, so a failure
    // here has nothing to undo.
    const auto& loader = DuckLoadMgr::Instance();
    if (!loader || loader->destroyed()) throw std::runtime_error("NickPad.Gen: there is no pooled loader");
    auto pad = std::allocate_shared<T>(Tessel::HeapAllocator<T>());
    pad->InitFor(type, *loader);
    return pad;
}

}  // namespace

std::shared_ptr<BaseNickPad> NickPad::Gen(std::int32_t type) {
    return MakePad<NickPad>(type);
}
std::shared_ptr<BaseNickPad> NickPad1::Gen(std::int32_t type) {
    return MakePad<NickPad1>(type);
}

void NickPad::InitFor(std::int32_t type, DuckLoadMgr& loader) {
    NickMgr& mgr = Mgr();
    _root = mgr.GetRect();
    _rootTr = _root->transform();
    _done = false;
    _type = type;
    auto self = std::static_pointer_cast<NickPad>(shared_from_this());
    // The pad passes itself twice, once for each loader interface it implements. The result is
    // stored in _dr before ReadyToWork, because OK and Crash act through that member and would
    // find nothing if the load ended inside the call.
    _dr = loader.GenDuckResult(self, self, DuckDefine::ResType_UI, {});
    try {
        _dr->ReadyToWork(NickDefine::resPath[static_cast<std::size_t>(type)]);
    } catch (const std::exception&) {
        // A bad template id leaves the pools as they were.
        _dr->Del();
        _dr.reset();
        // The root taken above goes back here, since Gen throws and no caller gets a pad on which
        // to call Del or Destroy.
        mgr.RecycleRect(*_root);
        _root = nullptr;
        _rootTr = nullptr;
        throw;
    }
}

// A MeshText is also a Text, so the lookup can find one; the cast turns it down. A type 0 template
// with a mesh text in the name or title row thus counts as incomplete in PadDone.
Tessel::Text* NickPad::TitleText(SceneObject& go) const {
    Tessel::Text* text = go.GetComponent<Tessel::Text>();
    return text && !dynamic_cast<Tessel::MeshText*>(text) ? text : nullptr;
}

// Only a MeshText will do here. PadDone calls this virtually, so the class of the pad decides
// which kind of text its template must contain.
Tessel::Text* NickPad1::TitleText(SceneObject& go) const {
    return go.GetComponent<Tessel::MeshText>();
}

// Null for no component or for a plain transform; SetSize ignores that null, so the two can be
// chained without checks.
RectTransform* NickPad::RectOf(Tessel::Component* c) {
    return c ? dynamic_cast<RectTransform*>(c->sceneObject()->transform()) : nullptr;
}

void NickPad::SetSize(RectTransform* rect, float width, float height) {
    if (rect) rect->set_sizeDelta({width, height});
}

// Hands the index back so it can be used inside a subscript: 6 passes, 7 and -1 throw.
std::int32_t NickPad::CheckedIndex(std::int32_t index) {
    if (index < 0 || index >= _num) throw std::out_of_range("NickPad: row " + std::to_string(index) + " is not 0 to 6");
    return index;
}

// Every access that needs the root comes through here, so using a plate after Destroy raises an
// error instead of following a null reference.
SceneObject& NickPad::Root() const {
    if (!_root) throw std::runtime_error("NickPad: the plate has been destroyed");
    return *_root;
}

void NickPad::set_visible(bool visible) {
    _visible = visible;
    Root().SetActive(visible);
}

void NickPad::set_scale(float value) {
    Root().transform()->set_localScale({value, value, value});
}
// One axis is enough, because set_scale writes the same value to all three.
float NickPad::scale() const {
    return Root().transform()->localScale().x;
}
void NickPad::set_pos(Vector3 value) {
    NickMgr::PlaceFlat(*Root().transform(), value);
}
Vector3 NickPad::pos() const {
    return Root().transform()->position();
}

// Readies a new or reused plate for its next character. All rows start as not wanted, so nothing
// shows until SetShow or SetShowAt asks for it.
std::shared_ptr<BaseNickPad> NickPad::SetInfo(Transform* tr) {
    Transform* root = Root().transform();
    root->SetParent(tr, false);
    // Parks the plate far away until Update or set_pos gives it a real position.
    NickMgr::SetLocal(*root, {-10000, -10000, -10000});
    root->set_localScale({1, 1, 1});
    root->set_localRotation(Tessel::Quaternion());
    _show.assign(_num, false);
    _ready.fill(false);
    _bloodTimer = 0;
    _cloudShow = false;
    // A reused plate still has its built rows, so their contents are blanked in place. One whose
    // template is still loading has only stored settings, and those are cleared in the other
    // branch so that PadDone does not apply old texts and icons.
    if (_done) {
        // Blood bar, name, title and bubble need nothing loaded before they can show. Rows 3, 4
        // and 5 stay unready until their sprite or effect arrives.
        _ready[0] = _ready[1] = _ready[2] = _ready[6] = true;
        for (Tessel::Text* text : {_text.Get(), _text2.Get(), static_cast<Tessel::Text*>(_cloudText.Get())}) {
            if (!text) continue;
            text->set_text("");
            SetSize(RectOf(text), 0, 0);
        }
        for (Tessel::Image* image : {_realm.Get(), _image.Get(), _image1.Get()}) {
            if (!image) continue;
            image->sceneObject()->SetActive(false);
            SetSize(RectOf(image), 0, 0);
        }
        if (_cloudBg) _cloudBg->SetActive(false);
        RePos(true);
    } else {
        _atlasIndex = _iconIndex = _atlasIndex1 = _iconIndex1 = 0;
        _realmAtlas = _realmIcon = 0;
        _realmScale = 0;
        _txt.clear();
        _txt2.clear();
        _cloudTxt.clear();
    }
    return shared_from_this();
}

void NickPad::BindSCV(const std::shared_ptr<SC::SCV>& scv) {
    if (!scv) throw std::invalid_argument("NickPad.BindSCV: no view");
    _scv = scv;
    scv->set_myPad(shared_from_this());
}

// Needs a bound view that is still alive, its head object and both cameras, and throws if one is
// missing. The plate follows the head even while its template loads; the bar and bubble timers run
// only once the rows are built.
void NickPad::Update(float deltaTime, Tessel::Camera* main, Tessel::Camera* ui) {
    const auto scv = _scv.lock();
    if (!scv) throw std::runtime_error("NickPad.Update: the plate is bound to no view");
    Transform* head = scv->headTr();
    if (!head) throw std::runtime_error("NickPad.Update: the view has no head object");
    if (!main || !ui) throw std::invalid_argument("NickPad.Update: both cameras are needed");
    // Uses the cached transform to keep the per-frame path short; when that is gone, Root either
    // supplies it or throws.
    Transform* root = _rootTr.Get();
    if (!root) root = Root().transform();
    NickMgr::PlaceFlat(*root, NickMgr::MapToLayer(head->position(), *main, *ui));
    if (!_done) return;
    if (_bloodTimer > 0) {
        if (deltaTime >= _bloodTimer) {
            _rate = _targetRate;
            _bloodTimer = 0;
        } else {
            // Covers the share of the remaining gap that this frame takes of the remaining time,
            // which gives an even speed. From 1 to 0.5 with 1 second left, a 0.25 second frame
            // gives 0.875 with 0.75 left, and the next gives 0.75. A frame as long as the rest
            // takes the branch above and lands exactly on the target.
            _rate += (_targetRate - _rate) * deltaTime / _bloodTimer;
            _bloodTimer -= deltaTime;
        }
        if (_bloodSlider) _bloodSlider->set_value(_rate);
    }
    if (_cloudShow) {
        _cloudTime -= deltaTime;
        if (_cloudTime < 0) {
            // Only the bubble's background object is switched off. No restacking is needed, as
            // this is the top row and nothing stands on it.
            _cloudShow = false;
            if (_cloudBg) _cloudBg->SetActive(false);
        }
    }
}

// The same length for any transform, so the answer does not depend on where the character is.
float NickPad::GetLen(Transform*) {
    return DuckDefine::loadDis * 0.5f;
}

// Called by the loader when the load has ended. Without a result object, as after Destroy, the
// call is ignored.
void NickPad::OK() {
    if (!_dr) return;
    // Crash has already disposed of the load, so the OK that follows it is swallowed once and the
    // flag cleared for the next load.
    if (_crashed) {
        _crashed = false;
        return;
    }
    _dr->Combine();
    auto* go = dynamic_cast<SceneObject*>(_dr->ob());
    if (!go) {
        _dr->Dispose();
        return;
    }
    if (_done && go == _pad.Get()) return;  // told again: the rows stand
    _pad = go;
    Transform* tr = go->transform();
    // The template is parented without keeping its world pose and then reset, so that a copy from
    // the pool carries over no offset, scale or rotation from earlier use.
    tr->SetParent(Root().transform(), false);
    NickMgr::SetLocal(*tr, {0, 0, 0});
    tr->set_localScale({1, 1, 1});
    tr->set_localRotation(Tessel::Quaternion());
    // An incomplete template is logged and disposed of, and _done stays false, so the setters go
    // on storing instead of touching missing components.
    if (!PadDone()) {
        VLogger::Error(Tessel::Format("NickPad: the plate template {0} lacks its rows", {_dr->using_path()}));
        _pad = nullptr;
        _dr->Dispose();
        return;
    }
    _done = true;
    // Forced, because the rows have just received their heights and none has been placed yet.
    RePos(true);
}

void NickPad::Crash(const std::string&) {
    _crashed = true;
    if (_dr) _dr->Dispose();
}

// The callback holds the pad weakly, so a pending sprite does not keep a plate alive, and it does
// nothing if the plate is gone or not built. Function and scale are captured by value, so each
// request finishes with its own scale. A null `done` leaves the callback empty.
void NickPad::RequestSprite(const std::string& atlas, const std::string& name, Tessel::Image& image,
                            void (NickPad::*done)(float), float scale) {
    std::weak_ptr<BaseNickPad> weak = weak_from_this();
    USpriteMgr::Action callback;
    if (done)
        callback = USpriteMgr::Action::FromLambda([weak, done, scale] {
            if (auto self = std::static_pointer_cast<NickPad>(weak.lock()); self && self->_done)
                (self.get()->*done)(scale);
        });
    USpriteMgr::Instance()->SetImageSprite(atlas, name, image, NickDefine::prepareAtlas, NickDefine::prepareName,
                                           callback);
}

// The size must be set before ReRealm, which reads it back to place name and icon. The restack is
// forced because the height of row 1 may change while the row stays shown.
void NickPad::RealmArrived(float scale) {
    if (!_realm) return;
    _realm->sceneObject()->SetActive(true);
    const auto size = Preferred(*_realm);
    SetSize(RectOf(_realm.Get()), size.x * scale, size.y * scale);
    ReRealm();
    RePos(true);
}

// The row takes the sprite's size times the scale: 40 by 20 at 1.5 gives 60 by 30, and 30 becomes
// the row's height. Marking the row ready lets RePos show it, if the scripts want it.
void NickPad::IconArrived(float scale) {
    if (!_image) return;
    _image->sceneObject()->SetActive(true);
    const auto size = Preferred(*_image);
    _height[3] = size.y * scale;
    SetSize(RectOf(_image.Get()), size.x * scale, size.y * scale);
    _ready[3] = true;
    RePos(false);
}

void NickPad::Icon1Arrived(float scale) {
    if (!_image1) return;
    _image1->sceneObject()->SetActive(true);
    const auto size = Preferred(*_image1);
    _height[5] = size.y * scale;
    SetSize(RectOf(_image1.Get()), size.x * scale, size.y * scale);
    _ready[5] = true;
    RePos(false);
}

// Finds the parts by child position, not by name, so the order of children in the template is part
// of the contract with this code. All parts are looked up and tested before the first component is
// changed.
bool NickPad::PadDone() {
    SceneObject* pad = _pad.Get();
    for (std::int32_t i = 0; i < _num; ++i) _goList[static_cast<std::size_t>(i)] = Child(pad, i);
    SceneObject* sliderGo = Child(_goList[0].Get(), 0);
    auto* slider = ComponentOn<Tessel::Slider>(sliderGo);
    auto* bg = ComponentOn<Tessel::Image>(Child(sliderGo, 0));
    auto* fill = ComponentOn<Tessel::Image>(Child(Child(sliderGo, 1), 0));
    SceneObject* nameGo = Child(_goList[1].Get(), 0);
    Tessel::Text* name = nameGo ? TitleText(*nameGo) : nullptr;
    auto* realm = ComponentOn<Tessel::Image>(Child(_goList[1].Get(), 1));
    SceneObject* titleGo = Child(_goList[2].Get(), 0);
    Tessel::Text* title = titleGo ? TitleText(*titleGo) : nullptr;
    auto* icon = ComponentOn<Tessel::Image>(Child(_goList[3].Get(), 0));
    auto* icon1 = ComponentOn<Tessel::Image>(Child(_goList[5].Get(), 0));
    SceneObject* cloudBg = Child(_goList[6].Get(), 0);
    auto* cloudText = ComponentOn<Tessel::MeshText>(Child(cloudBg, 0));
    // Row 4 has no component of its own to look for, so the row object itself is tested. The other
    // rows are covered by the parts found beneath them.
    if (!_goList[6] || !slider || !bg || !fill || !name || !realm || !title || !icon || !icon1 || !cloudText ||
        !_goList[4])
        return false;

    _height.fill(0);
    _activeList.fill(false);
    _done = true;  // sprite callbacks that arrive at once see a built plate

    // Records the row as switched on, as for the rows below, so that the RePos in OK sees a
    // difference for each unwanted or unready row and deactivates it.
    _activeList[0] = true;
    _bloodSlider = slider;
    _bloodFill = fill;
    RequestSprite(NickDefine::bgAtlas, NickDefine::bgName, *bg, nullptr, 1);
    if (_bloodIndex != 0) RequestSprite(NickDefine::bloodAtlas, StrForNH::GetStr(_bloodIndex), *fill, nullptr, 1);
    slider->set_value(_rate);
    // The bar's height is fixed; the other rows with a height take theirs from a text or a sprite.
    _height[0] = 15;
    _ready[0] = true;

    _realm = realm;
    realm->sceneObject()->SetActive(false);
    _activeList[1] = true;
    _text = name;
    name->set_text(_txt);
    SetSize(RectOf(name), name->preferredWidth(), name->preferredHeight());
    if (_realmIcon != 0)
        RequestSprite(StrForNH::GetStr(_realmAtlas), StrForNH::GetStr(_realmIcon), *realm, &NickPad::RealmArrived,
                      _realmScale);
    else
        SetSize(RectOf(realm), 0, 0);
    // Has to follow the sizing of both name and realm icon. With no icon the width is 0, so the
    // name ends up centred.
    ReRealm();
    _ready[1] = true;

    _activeList[2] = true;
    _text2 = title;
    title->set_text(_txt2);
    SetSize(RectOf(title), title->preferredWidth(), title->preferredHeight());
    _height[2] = title->preferredHeight();
    _ready[2] = true;

    _activeList[3] = true;
    _image = icon;
    // Cleared before the request, because IconArrived sets it and may run inside that call;
    // clearing it afterwards would hide an icon that had already arrived. The second icon below
    // keeps the same order.
    _ready[3] = false;
    icon->sceneObject()->SetActive(false);
    if (_atlasIndex != 0)
        RequestSprite(StrForNH::GetStr(_atlasIndex), StrForNH::GetStr(_iconIndex), *icon, &NickPad::IconArrived,
                      _scale);
    else
        _height[3] = 0;

    _activeList[4] = true;
    _ready[4] = false;
    if (_effectIndex != 0) StartEffect(_effectIndex);

    _activeList[5] = true;
    _image1 = icon1;
    _ready[5] = false;
    icon1->sceneObject()->SetActive(false);
    if (_atlasIndex1 != 0)
        RequestSprite(StrForNH::GetStr(_atlasIndex1), StrForNH::GetStr(_iconIndex1), *icon1, &NickPad::Icon1Arrived,
                      _scale1);

    _ready[6] = true;
    _cloudBg = cloudBg;
    _cloudText = cloudText;
    // A bubble asked for during the load appears now with its full time, as its countdown does not
    // run before the rows exist.
    cloudBg->SetActive(_cloudShow);
    cloudText->set_text(_cloudTxt);
    SizeCloud();
    return true;
}

// Adds a margin around the text and keeps a minimum width: a text 70 wide gives 100 and is raised
// to 115, one 200 wide gives 230.
void NickPad::SizeCloud() {
    _height[6] = _cloudText->preferredHeight() + 55;
    SetSize(dynamic_cast<RectTransform*>(_cloudBg->transform()), std::max(115.0f, _cloudText->preferredWidth() + 30),
            _height[6]);
}

// Stacks the shown rows upwards from 0, each centred on its own height. With rows 0 and 2 shown at
// heights 15 and 20, their centres are at 7.5 and 25; the hidden row 1 adds nothing.
void NickPad::RePos(bool force) {
    if (!_done) return;
    float y = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(_num); ++i) {
        const bool shown = i < _show.size() && _show[i] && _ready[i];
        // Objects are touched only on a change. One change forces placement for the rest of the
        // loop, since the rows above have to shift; those below were passed already and keep their
        // place.
        if (shown != _activeList[i]) {
            if (_goList[i]) _goList[i]->SetActive(shown);
            _activeList[i] = shown;
            force = true;
        }
        if (!shown) continue;
        if (force && _goList[i]) NickMgr::SetLocal(*_goList[i]->transform(), {0, y + _height[i] * 0.5f, 0});
        y += _height[i];
    }
}

// Centres icon and name as one pair, icon on the left. With an icon 20 wide and a name 80 wide,
// the name moves to 10 and the icon to -40, so the pair spans -50 to 50 when both pivot at their
// centres. The taller of the two sets the row's height.
void NickPad::ReRealm() {
    if (!_text || !_realm) return;
    auto* nameRect = RectOf(_text.Get());
    auto* realmRect = RectOf(_realm.Get());
    const float realmWidth = realmRect ? realmRect->sizeDelta().x : 0;
    const float realmHeight = realmRect ? realmRect->sizeDelta().y : 0;
    if (nameRect) nameRect->set_anchoredPosition({realmWidth * 0.5f, 0});
    if (realmRect) realmRect->set_anchoredPosition({-_text->preferredWidth() * 0.5f, 0});
    _height[1] = std::max(_text->preferredHeight(), realmHeight);
}

// The previous effect's load is dropped first, so the pad holds one at a time. The callback
// captures the pad weakly, because the pad owns the item and a strong capture would have the two
// keep each other alive.
void NickPad::StartEffect(std::int32_t effectIndex) {
    DisposeEffect();
    std::weak_ptr<BaseNickPad> weak = weak_from_this();
    _effectItem = std::make_shared<LoadGoItem>(StrForNH::GetStr(effectIndex),
                                               LoadGoItem::Success::FromLambda([weak](Tessel::Object* go) {
                                                   if (auto self = std::static_pointer_cast<NickPad>(weak.lock()))
                                                       self->EffectOK(go);
                                               }),
                                               LoadGoItem::Action{}, LoadGoItem::Action{});
    _effectItem->StartLoad();
}

void NickPad::EffectOK(Tessel::Object* go) {
    auto* effect = dynamic_cast<SceneObject*>(go);
    // Stored before the checks, so that Del or Destroy can still destroy an effect that was not
    // attached.
    _effect = effect;
    if (!effect || !_done || !_goList[3]) return;
    _ready[4] = true;
    Transform* tr = effect->transform();
    tr->SetParent(_goList[3]->transform(), false);
    tr->set_localScale({1, 1, 1});
    NickMgr::SetLocal(*tr, {0, 0, 0});
    // The effect is put on the template's layer, so that the camera that draws the plate draws it
    // too.
    DuckUtils::ApplyLayer(tr, _pad ? _pad->layer() : 0);
    // Row 4 keeps height 0, so showing the effect pushes no other row upwards.
    RePos(false);
}

void NickPad::DisposeEffect() {
    if (_effectItem) _effectItem->Dispose();
    _effectItem.reset();
    _effect = nullptr;
}

// Returns the plate for reuse: the template and the built rows stay, and the next SetInfo only
// resets them. The view forgets the pad first, so that it does not go on using a plate that may
// soon serve another character.
void NickPad::Del() {
    if (auto scv = _scv.lock()) scv->ForgetPad(*this);
    _scv.reset();
    // Reactivates a hidden root, so the next user does not inherit a plate that is switched off.
    if (!_visible) set_visible(true);
    if (_effect) Tessel::Object::DestroyImmediate(_effect.Get());
    DisposeEffect();
    Mgr().RecycleNickPad(shared_from_this(), Root(), _type);
}

// Final teardown, unlike Del: root and template both go back. Each step tests its reference first,
// so a second call finds nothing left to release.
void NickPad::Destroy() {
    _bloodSlider = nullptr;
    _bloodFill = nullptr;
    _text = nullptr;
    _text2 = nullptr;
    for (auto& go : _goList) go = nullptr;
    if (_effect) Tessel::Object::DestroyImmediate(_effect.Get());
    DisposeEffect();
    if (_root) Mgr().RecycleRect(*_root);
    _root = nullptr;
    _rootTr = nullptr;
    _pad = nullptr;
    if (_dr) _dr->Del();
    _dr.reset();
}

// Takes the whole list. Flags beyond the seventh are stored but not read, and the length check
// keeps SetShowAt within bounds, as every assignment to _show leaves at least seven entries.
void NickPad::SetShow(const std::vector<bool>& show) {
    if (show.size() < static_cast<std::size_t>(_num))
        throw std::invalid_argument("NickPad.SetShow: " + std::to_string(show.size()) + " flags, 7 are needed");
    _show = show;
    RePos(false);
}

void NickPad::SetShowAt(std::int32_t index, bool show) {
    const auto i = static_cast<std::size_t>(CheckedIndex(index));
    if (_show[i] == show) return;
    _show[i] = show;
    RePos(false);
}

// On a built plate the sprite is requested directly and the id is not kept; before that the id
// waits for PadDone.
void NickPad::BloodIndex(std::int32_t index) {
    if (_done) {
        if (_bloodFill) RequestSprite(NickDefine::bloodAtlas, StrForNH::GetStr(index), *_bloodFill, nullptr, 1);
        return;
    }
    StrForNH::GetStr(index);  // an unknown id raises here, not when the template arrives
    _bloodIndex = index;
}

// Before the rows exist the time is ignored and PadDone shows the rate at once. On a built plate
// _rate stays where it is, so a new target given halfway continues from the fill on screen.
void NickPad::SetBlood(float rate, float time) {
    if (_done) {
        if (time <= 0) {
            _rate = rate;
            _bloodTimer = 0;
            if (_bloodSlider) _bloodSlider->set_value(rate);
        } else {
            _bloodTimer = time;
            _targetRate = rate;
        }
        return;
    }
    _rate = rate;
    _bloodTimer = 0;
}

// The rectangle is sized to the new text, ReRealm then centres name and icon again, and the
// restack comes last because it uses the row height ReRealm has computed.
void NickPad::SetText(const std::string& text) {
    if (!_done) {
        _txt = text;
        return;
    }
    _text->set_text(text);
    SetSize(RectOf(_text.Get()), _text->preferredWidth(), _text->preferredHeight());
    ReRealm();
    RePos(true);
}

void NickPad::SetText2(const std::string& text) {
    if (!_done) {
        _txt2 = text;
        return;
    }
    _text2->set_text(text);
    SetSize(RectOf(_text2.Get()), _text2->preferredWidth(), _text2->preferredHeight());
    _height[2] = _text2->preferredHeight();
    RePos(true);
}

void NickPad::SetRealm(std::int32_t realmAtlas, std::int32_t realmIcon, float scale) {
    if (!_done) {
        // The lookups serve only to raise on an unknown id while the caller is still there; 0
        // means no icon and is not looked up.
        if (realmIcon != 0) {
            StrForNH::GetStr(realmAtlas);
            StrForNH::GetStr(realmIcon);
        }
        _realmAtlas = realmAtlas;
        _realmIcon = realmIcon;
        _realmScale = scale;
        return;
    }
    // The old icon is hidden at once but keeps its width until the new one arrives, so the name
    // does not jump in between. With id 0 the width drops to 0 and the name is centred again.
    _realm->sceneObject()->SetActive(false);
    if (realmIcon != 0) {
        RequestSprite(StrForNH::GetStr(realmAtlas), StrForNH::GetStr(realmIcon), *_realm, &NickPad::RealmArrived,
                      scale);
        return;
    }
    SetSize(RectOf(_realm.Get()), 0, 0);
    ReRealm();
    RePos(true);
}

void NickPad::SetIcon(std::int32_t atlasIndex, std::int32_t iconIndex, float scale) {
    if (!_done) {
        if (atlasIndex != 0) {
            StrForNH::GetStr(atlasIndex);
            StrForNH::GetStr(iconIndex);
        }
        _atlasIndex = atlasIndex;
        _iconIndex = iconIndex;
        _scale = scale;
        return;
    }
    _ready[3] = false;
    _image->sceneObject()->SetActive(false);
    if (atlasIndex == 0) return;
    RequestSprite(StrForNH::GetStr(atlasIndex), StrForNH::GetStr(iconIndex), *_image, &NickPad::IconArrived, scale);
}

void NickPad::SetIcon1(std::int32_t atlasIndex, std::int32_t iconIndex, float scale) {
    if (!_done) {
        if (atlasIndex != 0) {
            StrForNH::GetStr(atlasIndex);
            StrForNH::GetStr(iconIndex);
        }
        _atlasIndex1 = atlasIndex;
        _iconIndex1 = iconIndex;
        _scale1 = scale;
        return;
    }
    _ready[5] = false;
    RequestSprite(StrForNH::GetStr(atlasIndex), StrForNH::GetStr(iconIndex), *_image1, &NickPad::Icon1Arrived, scale);
}

void NickPad::SetEffect(std::int32_t effectIndex) {
    if (!_done) {
        if (effectIndex != 0) StrForNH::GetStr(effectIndex);
        _effectIndex = effectIndex;
        return;
    }
    _ready[4] = false;
    StartEffect(effectIndex);
}

// Flag and time are set in both cases, so a bubble requested before the rows exist is shown by
// PadDone with the stored text.
void NickPad::SetCloud(const std::string& txt, float time) {
    _cloudShow = true;
    _cloudTime = time;
    if (!_done) {
        _cloudTxt = txt;
        return;
    }
    _cloudText->set_text(txt);
    SizeCloud();
    _cloudBg->SetActive(true);
    RePos(false);
}

// Null for any index while the plate is not built; the range is checked only afterwards.
Tessel::SceneObject* NickPad::Row(std::int32_t index) const {
    return _done ? _goList[static_cast<std::size_t>(CheckedIndex(index))].Get() : nullptr;
}

float NickPad::RowHeight(std::int32_t index) const {
    return _height[static_cast<std::size_t>(CheckedIndex(index))];
}

// Tells what RePos last applied, not what the scripts asked for: a wanted icon row whose sprite is
// still loading is not shown once the rows have been stacked.
bool NickPad::RowShown(std::int32_t index) const {
    return _activeList[static_cast<std::size_t>(CheckedIndex(index))];
}

// These members are virtual, so a script that holds a plate through its base type reaches the
// behaviour of the actual pad.
void DescribeBaseNickPad(Tessel::TypeRegistry& types) {
    using B = BaseNickPad;
    types.Class<B>("MMO.NickUI.BaseNickPad")
        .Property<&B::visible, &B::set_visible>("visible")
        .Method<&B::SetInfo>("SetInfo")
        .Method<&B::Update>("Update")
        .Method<&B::BindSCV>("BindSCV")
        .Method<&B::Del>("Del")
        .Method<&B::Destroy>("Destroy");
}

// SetShow and SetShowAt are registered under the one script name SetShow, told apart by their
// arguments: a list of flags, or an index and a flag.
void DescribeNickPad(Tessel::TypeRegistry& types) {
    using P = NickPad;
    types.Class<P>("MMO.NickUI.NickPad")
        .Base<BaseNickPad>()
        .Function<&NickPad::Gen>("Gen")
        .Property<&P::scale, &P::set_scale>("scale")
        .Property<&P::pos, &P::set_pos>("pos")
        .Method<&P::GetLen>("GetLen")
        .Method<&P::OK>("OK")
        .Method<&P::Crash>("Crash")
        .Method<&P::SetShow>("SetShow")
        .Method<&P::SetShowAt>("SetShow")
        .Method<&P::BloodIndex>("BloodIndex")
        .Method<&P::SetBlood>("SetBlood")
        .Method<&P::SetText>("SetText")
        .Method<&P::SetText2>("SetText2")
        .Method<&P::SetRealm>("SetRealm")
        .Method<&P::SetIcon>("SetIcon")
        .Method<&P::SetIcon1>("SetIcon1")
        .Method<&P::SetEffect>("SetEffect")
        .Method<&P::SetCloud>("SetCloud")
        .Property<&P::done>("done", Tessel::Publish::No);
    // Adds only its own factory; the rest is inherited, because the difference between the two
    // types lies in TitleText alone.
    types.Class<NickPad1>("MMO.NickUI.NickPad1").Base<NickPad>().Function<&NickPad1::Gen>("Gen");
}

}  // namespace MMO::NickUI
