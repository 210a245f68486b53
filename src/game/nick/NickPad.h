#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"
#include "game/HotRef.h"
#include "game/nick/BaseNickPad.h"
#include "world/duck/DuckClient.h"

namespace Tessel {
class Component;
class Image;
class MeshText;
class RectTransform;
class SceneObject;
class Slider;
class Text;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {
class DuckLoadMgr;
class DuckResult;
class LoadGoItem;
}  // namespace Vesk::VeskEngine::Game

namespace MMO::NickUI {

/// The name plate of type 0: a stack of seven rows over a character's head, bottom up: blood bar,
/// name with a realm icon, title, icon, effect (shown under the icon row's object), second icon and
/// chat bubble. The plate loads its template (an object with the seven rows as children) through the
/// pooled loader and builds the rows once it arrives; whatever the scripts set before is kept and
/// applied then. Rows that are hidden or whose content has not arrived take no space. A plate given
/// back keeps its template copy and its rows, so the next character's plate is only reset.
/// Heights are in canvas units, ids are string-registry ids (0: none). Main thread only.
class NickPad : public BaseNickPad, public Vesk::VeskEngine::Game::ILen, public Vesk::VeskEngine::Game::ILoad {
public:
    static constexpr std::int32_t _num = 7;  // rows

    /// A new plate of `type`, whose template starts loading at once.
    static std::shared_ptr<BaseNickPad> Gen(std::int32_t type);

    bool visible() const override { return _visible; }
    void set_visible(bool visible) override;
    std::shared_ptr<BaseNickPad> SetInfo(Tessel::Transform* tr) override;
    void Update(float deltaTime, Tessel::Camera* main, Tessel::Camera* ui) override;
    void BindSCV(const std::shared_ptr<SC::SCV>& scv) override;
    void Del() override;
    void Destroy() override;
    const Tessel::Transform* movedTransform() const override { return _rootTr.Get(); }

    void set_scale(float value);
    void set_pos(Tessel::Vector3 value);
    Tessel::Vector3 pos() const;
    float scale() const;

    float GetLen(Tessel::Transform* tr) override;
    void OK() override;
    void Crash(const std::string& log) override;

    /// Which rows the scripts want shown: at least 7 flags.
    void SetShow(const std::vector<bool>& show);
    void SetShowAt(std::int32_t index, bool show);
    void BloodIndex(std::int32_t index);
    /// The blood bar's fill, 0 to 1, reached linearly over `time` seconds (at once for 0 or less).
    void SetBlood(float rate, float time);
    void SetText(const std::string& text);
    void SetText2(const std::string& text);
    void SetRealm(std::int32_t realmAtlas, std::int32_t realmIcon, float scale);
    void SetIcon(std::int32_t atlasIndex, std::int32_t iconIndex, float scale);
    void SetIcon1(std::int32_t atlasIndex, std::int32_t iconIndex, float scale);
    void SetEffect(std::int32_t effectIndex);
    /// Shows a chat bubble for `time` seconds.
    void SetCloud(const std::string& txt, float time);

    std::int32_t type() const override { return _type; }
    bool done() const { return _done; }
    float rate() const { return _rate; }
    Tessel::SceneObject* root() const { return _root.Get(); }
    Tessel::SceneObject* pad() const { return _pad.Get(); }
    /// The row object `index` (0 to 6) once built, else null.
    Tessel::SceneObject* Row(std::int32_t index) const;
    float RowHeight(std::int32_t index) const;
    bool RowShown(std::int32_t index) const;

    /// Takes the root and starts loading the template of `type`; for the factories.
    void InitFor(std::int32_t type, Vesk::VeskEngine::Game::DuckLoadMgr& loader);

protected:
    /// The component that shows the name or the title text on its row child.
    virtual Tessel::Text* TitleText(Tessel::SceneObject& go) const;

private:
    /// Takes the rows from the template; false, changing nothing, when it lacks one of them.
    bool PadDone();
    void SizeCloud();
    void StartEffect(std::int32_t effectIndex);
    Tessel::SceneObject& Root() const;
    void RePos(bool force);
    void ReRealm();
    void EffectOK(Tessel::Object* go);
    void DisposeEffect();
    /// Requests a sprite with the placeholder; `done` runs when it has arrived.
    void RequestSprite(const std::string& atlas, const std::string& name, Tessel::Image& image,
                       void (NickPad::*done)(float scale), float scale);
    void RealmArrived(float scale);
    void IconArrived(float scale);
    void Icon1Arrived(float scale);
    static void SetSize(Tessel::RectTransform* rect, float width, float height);
    static Tessel::RectTransform* RectOf(Tessel::Component* c);
    static std::int32_t CheckedIndex(std::int32_t index);

    // What a frame reads lies together at the start: the view, the root's transform and the timers.
    std::weak_ptr<SC::SCV> _scv;
    HotRef<Tessel::Transform> _rootTr;
    bool _done = false;
    bool _cloudShow = false;
    float _cloudTime = 0;
    float _bloodTimer = 0, _targetRate = 1, _rate = 1;
    std::int32_t _type = 0;
    Tessel::Ref<Tessel::SceneObject> _root;
    bool _visible = true;
    std::shared_ptr<Vesk::VeskEngine::Game::DuckResult> _dr;
    bool _crashed = false;  // the load ended with nothing: its OK() follows
    Tessel::Ref<Tessel::SceneObject> _pad;
    Tessel::Ref<Tessel::Slider> _bloodSlider;
    Tessel::Ref<Tessel::Text> _text;
    std::string _txt;
    Tessel::Ref<Tessel::Text> _text2;
    std::string _txt2;
    std::int32_t _bloodIndex = 0;
    std::int32_t _atlasIndex = 0, _iconIndex = 0;
    float _scale = 1;
    std::int32_t _atlasIndex1 = 0, _iconIndex1 = 0;
    float _scale1 = 1;
    std::int32_t _realmAtlas = 0, _realmIcon = 0;
    float _realmScale = 1;
    std::int32_t _effectIndex = 0;
    std::string _cloudTxt;
    Tessel::Ref<Tessel::Image> _realm;
    Tessel::Ref<Tessel::Image> _image;
    Tessel::Ref<Tessel::Image> _image1;
    Tessel::Ref<Tessel::Image> _bloodFill;
    std::shared_ptr<Vesk::VeskEngine::Game::LoadGoItem> _effectItem;
    Tessel::Ref<Tessel::SceneObject> _effect;
    Tessel::Ref<Tessel::MeshText> _cloudText;
    Tessel::Ref<Tessel::SceneObject> _cloudBg;
    std::array<float, _num> _height{};
    std::vector<bool> _show = std::vector<bool>(_num, false);
    std::array<bool, _num> _ready{};
    std::array<Tessel::Ref<Tessel::SceneObject>, _num> _goList;
    std::array<bool, _num> _activeList{};
};

/// The name plate of type 1: a NickPad whose name and title rows are mesh texts with sprite tags.
class NickPad1 : public NickPad {
public:
    static std::shared_ptr<BaseNickPad> Gen(std::int32_t type);

protected:
    Tessel::Text* TitleText(Tessel::SceneObject& go) const override;
};

void DescribeNickPad(Tessel::TypeRegistry& types);

}  // namespace MMO::NickUI
