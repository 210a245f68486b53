#include "game/sc/Zealot.h"

#include <array>
#include <cstdint>
#include <vector>

#include "base/VLogger.h"
#include "engine/animation/Animator.h"
#include "engine/canvas/RectTransform.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/flag/AnimFlag.h"
#include "game/flag/AvatarFlag.h"
#include "game/flag/MoveFlag.h"
#include "game/flag/StateFlagUtil.h"
#include "game/nick/BaseNickPad.h"
#include "game/sc/OB.h"
#include "game/sc/SCDefine.h"
#include "game/sc/SCVMgr.h"
#include "world/duck/DuckUtils.h"

namespace MMO::SC {

using Flag::StateFlagUtil;
using Tessel::Object;
using Tessel::SceneObject;
using Tessel::Transform;
using Tessel::Vector3;
using Vesk::VeskEngine::Base::VLogger;
using Vesk::VeskEngine::Game::DuckUtils;

namespace {

SCVMgr& Manager() {
    const auto& mgr = SCVMgr::Instance();
    if (!mgr) throw Tessel::Error("a character view needs the view manager");
    return *mgr;
}

std::string NameOf(const Object* ob) {
    return Object::IsAlive(ob) ? ob->name() : "null";
}

/// Where each avatar view's frame went, in the order the views were updated. The scripts update
/// a crowd in the same order frame after frame, so while one view is updated the memory of the one
/// two places on is fetched: a crowd's frame then waits on memory (and on the processor's page
/// tables) about once a view, not once for every object a view is made of. What is kept are
/// addresses only: one of a view deleted since is fetched, which does no harm, and never read.
/// A place is filled again when another view takes it and every 16 frames, so that a view whose
/// pieces changed is followed again, without the cost of filling it in every frame.
class Trail {
public:
    struct Step {
        const void* view = nullptr;
        std::int64_t filled = 0;
        std::uint32_t count = 0;
        std::array<const void*, 29> lines{};

        void Add(const void* p) {
            if (p && count < lines.size()) lines[count++] = p;
        }
        /// Every line of a small object.
        void AddObject(const void* p, std::size_t bytes) {
            if (!p) return;
            const auto* start = static_cast<const char*>(p);
            const auto skew = static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(p) % 64);
            for (const char* line = start - skew; line < start + bytes; line += 64) Add(line);
        }
        void AddPlacement(const Transform* tr, bool world) {
            if (!tr) return;
            const auto lines = tr->placementLines();
            Add(lines[0]);
            if (!world) return;
            Add(lines[1]);
            Add(lines[2]);
        }
    };

    /// The place of the view being updated in this frame's order; fetches what the view two
    /// places on touched when its place was last filled.
    std::size_t Begin() {
        const std::int64_t frame = Tessel::FrameLoop::Instance().framesRun();
        if (frame != _frame) {
            _frame = frame;
            _next = 0;
        }
        const std::size_t at = _next++;
        if (at + kAhead < _steps.size()) {
            const Step& ahead = _steps[at + kAhead];
            for (std::uint32_t i = 0; i < ahead.count; ++i) __builtin_prefetch(ahead.lines[i]);
        }
        return at;
    }

    /// The place `at` to fill with what `view` touches, or null while it holds that already. The
    /// places grow with the crowd and then stay.
    Step* Stale(std::size_t at, const void* view) {
        if (at >= _steps.size()) _steps.resize(at + 1);
        Step& step = _steps[at];
        if (step.view == view && _frame - step.filled < kRefill) return nullptr;
        // A new view's place counts as filled a little earlier, so that a crowd's places are
        // filled again in turn, not all in one frame.
        step.filled = step.view == view ? _frame : _frame - static_cast<std::int64_t>(at % kRefill);
        step.view = view;
        step.count = 0;
        return &step;
    }

private:
    static constexpr std::size_t kAhead = 2;
    static constexpr std::int64_t kRefill = 16;
    std::int64_t _frame = -1;
    std::size_t _next = 0;
    std::vector<Step> _steps;
};

Trail& FrameTrail() {
    static Trail trail;
    return trail;
}

/// The address `n` cache lines on from `p`, or null.
const void* Line(const void* p, std::ptrdiff_t n) {
    return p ? static_cast<const char*>(p) + n * 64 : nullptr;
}

}  // namespace

std::shared_ptr<SCV> Zealot::SetInfo() {
    SCVMgr& mgr = Manager();
    if (_avatar) ReleaseParts();
    const std::shared_ptr<Zealot> self = std::static_pointer_cast<Zealot>(shared_from_this());
    _avatar = mgr.GenAvatarFlag(self, self);
    _weapon1 = mgr.GenAvatarFlag(self, self);
    _weapon2 = mgr.GenAvatarFlag(self, self);
    _weapon3 = mgr.GenAvatarFlag(self, self);
    _wing = mgr.GenAvatarFlag(self, self);
    _anim = mgr.GenAnimFlag(self, self);
    _wingAnim = mgr.GenAnimFlag(self, self);
    _ride = mgr.GenAvatarFlag(self, self);
    _rideAnim = mgr.GenAnimFlag(self, self);
    _rideAnim->updateState = false;
    _move = mgr.GenMoveFlag(self);
    _inRide = false;
    _loading = false;
    _count = 0;
    _num = 9;
    _rideID = StateFlagUtil::RideID;
    return SCV::SetInfo();
}

Flag::AnimFlag& Zealot::Anim() const {
    if (!_anim) throw Tessel::Error("the character view has been deleted");
    return *_anim;
}

Flag::MoveFlag& Zealot::Move() const {
    if (!_move) throw Tessel::Error("the character view has been deleted");
    return *_move;
}

Flag::AvatarFlag& Zealot::Part(const std::shared_ptr<Flag::AvatarFlag>& part) const {
    if (!part) throw Tessel::Error("the character view has been deleted");
    return *part;
}

void Zealot::set_dir(Vector3 value) {
    SCV::set_dir({value.x, 0, value.z});
}

void Zealot::ReadyToWork(const std::shared_ptr<OB>& ob) {
    if (!ob) throw Tessel::ArgumentError("a view needs a load order");
    Root();
    if (!_avatar) throw Tessel::Error("the character view has been deleted");
    // Every id is checked before anything starts, so that a bad order changes nothing.
    for (std::int32_t id :
         {ob->modelPath, ob->matPath, ob->animPath, ob->oneWeaponPath, ob->oneWeaponMatPath, ob->twoWeaponPath,
          ob->twoWeaponMatPath, ob->threeWeaponPath, ob->threeWeaponMatPath, ob->wingPath, ob->wingMatPath,
          ob->wingAnimPath, ob->ridePath, ob->rideMatPath, ob->rideAnimPath})
        CheckResId(id);
    _loading = false;
    _count = 0;
    SCV::ReadyToWork(ob);
    // The order is back in the pool but keeps its numbers until it is handed out again.
    const std::uint64_t order = _orders;
    _weapon1->ReadyToWork(ob->oneWeaponPath, ob->oneWeaponMatPath);
    _weapon2->ReadyToWork(ob->twoWeaponPath, ob->twoWeaponMatPath);
    _weapon3->ReadyToWork(ob->threeWeaponPath, ob->threeWeaponMatPath);
    _wing->ReadyToWork(ob->wingPath, ob->wingMatPath);
    _ride->ReadyToWork(ob->ridePath, ob->rideMatPath);
    _avatar->ReadyToWork(ob->modelPath, ob->matPath);
    _anim->ReadyToWork(ob->animPath);
    _wingAnim->ReadyToWork(ob->wingAnimPath);
    _rideAnim->ReadyToWork(ob->rideAnimPath);
    if (order != _orders) return;  // a report's side effect replaced or deleted the view meanwhile
    _loading = true;
    _Done();
}

void Zealot::_OK() {
    ++_count;
    _Done();
}

void Zealot::_Done() {
    // A deleted view has no parts to assemble, whoever reports to it.
    if (_loading && _count == _num && _avatar) _Combine();
}

Transform* Zealot::FindMount(SceneObject* model, const std::string& node) {
    if (Transform* found = DuckUtils::FindTr(model->transform(), node)) return found;
    _crash = true;
    VLogger::Error("找不到挂载点" + model->name() + " " + node);
    return nullptr;
}

void Zealot::Attach(SceneObject* piece, Transform* parent) {
    Transform* tr = piece->transform();
    tr->SetParent(parent, false);
    tr->set_localScale({1, 1, 1});
    tr->set_localPosition({0, 0, 0});
    tr->set_localRotation(Tessel::Quaternion::identity());
}

void Zealot::_Knock() {
    _backTr = nullptr;
    Transform* root = rootTr();
    for (auto* piece : {&_weaponGo1, &_weaponGo2, &_weaponGo3, &_wingGo}) {
        if (*piece && root) (*piece)->transform()->SetParent(root, false);
        *piece = nullptr;
    }
    if (_inRide) {
        if (_model && root) _model->transform()->SetParent(root, false);
    } else if (_rideGo) {
        _rideGo->SetActive(true);  // a mount goes back as it came
    }
    _model = nullptr;
    _rideGo = nullptr;
}

void Zealot::_Combine() {
    _loading = false;
    _Knock();
    _anim->Knock(_avatar->modelLoad());
    _wingAnim->Knock(_wing->modelLoad());
    _rideAnim->Knock(_ride->modelLoad());
    for (const auto* part : {&_weapon1, &_weapon2, &_weapon3, &_wing, &_ride, &_avatar}) (*part)->Knock();
    _weapon1->Combine();
    _weaponGo1 = _weapon1->model();
    _weapon2->Combine();
    _weaponGo2 = _weapon2->model();
    _weapon3->Combine();
    _weaponGo3 = _weapon3->model();
    _wing->Combine();
    _wingGo = _wing->model();
    _ride->Combine();
    _rideGo = _ride->model();
    _avatar->Combine();
    _model = _avatar->model();
    Transform* root = rootTr();
    if (!_model || !root) {
        _crash = true;
        return SCV::_Combine();
    }
    Attach(_model.Get(), root);
    _avatar->CalcSize();
    if (_s_height == 0) _s_height = _avatar->height();
    set_height(_s_height);
    if (_s_radius == 0) _s_radius = _avatar->radius();
    set_radius(_s_radius);
    _anim->Combine(_avatar->modelLoad(), _avatar->anim());
    if (_wingGo) {
        if (Transform* back = FindMount(_model.Get(), SCDefine::back)) {
            Attach(_wingGo.Get(), back);
            _wingAnim->Combine(_wing->modelLoad(), _wing->anim());
        }
    }
    const std::pair<Tessel::Ref<SceneObject>*, const std::string*> weapons[] = {{&_weaponGo1, &SCDefine::oneWeapon},
                                                                                {&_weaponGo2, &SCDefine::twoWeapon},
                                                                                {&_weaponGo3, &SCDefine::threeWeapon}};
    for (const auto& [weapon, node] : weapons) {
        if (!*weapon) continue;
        if (Transform* at = FindMount(_model.Get(), *node)) Attach(weapon->Get(), at);
    }
    if (_rideGo) {
        Attach(_rideGo.Get(), root);
        _rideAnim->Combine(_ride->modelLoad(), _ride->anim());
        _backTr = FindMount(_rideGo.Get(), SCDefine::rideBack);
        if (!_backTr) return SCV::_Combine();
    }
    const bool riding = _inRide;
    _inRide = !riding;
    Ride(riding, false);
    SCV::_Combine();
}

void Zealot::_Dispose() {
    _Knock();
    for (const auto* driver : {&_rideAnim, &_wingAnim, &_anim})
        if (*driver) (*driver)->Dispose();
    for (const auto* part : {&_weapon1, &_weapon2, &_weapon3, &_wing, &_ride, &_avatar})
        if (*part) (*part)->Dispose();
    SCV::_Dispose();
}

void Zealot::ReleaseParts() {
    _Knock();
    for (auto* driver : {&_rideAnim, &_wingAnim, &_anim}) {
        if (*driver) (*driver)->Del();
        *driver = nullptr;
    }
    for (auto* part : {&_weapon1, &_weapon2, &_weapon3, &_wing, &_ride, &_avatar}) {
        if (*part) (*part)->Del();
        *part = nullptr;
    }
    if (_move) _move->Del();
    _move = nullptr;
}

void Zealot::Del() {
    _loading = false;
    ReleaseParts();
    SCV::Del();
}

void Zealot::Update(float deltaTime) {
    Trail& trail = FrameTrail();
    const std::size_t at = trail.Begin();
    Transform& root = Root();
    Flag::AnimFlag& anim = Anim();
    // A driver with nothing to do is not run: a still crowd costs no walk through its drivers.
    if (anim.busy()) anim.Update(deltaTime);
    // A mount's driver has nothing to do until it is bound to a mount: without one it is not
    // looked at (nor is the mount: only whether the view was given one).
    const bool mounted = _rideGo.shell() != nullptr;
    if (mounted && _rideAnim->busy()) _rideAnim->Update(deltaTime);
    if (_move->busy()) {
        const std::shared_ptr<Flag::MoveFlag> move = _move;
        move->Update(deltaTime);
        // A movement callback may have deleted the view.
        if (!rootTr()) return;
    }
    SCV::Update(deltaTime);
    if (!_anim) return;  // deleted by what the plate ran
    Trail::Step* step = trail.Stale(at, this);
    if (!step) return;
    // The view's own lines (its control block first) and its drivers.
    for (std::ptrdiff_t line = -1; line < 3; ++line) step->Add(Line(this, line));
    step->AddObject(_anim.get(), sizeof(Flag::AnimFlag));
    if (mounted) step->AddObject(_rideAnim.get(), sizeof(Flag::AnimFlag));
    step->AddObject(_move.get(), sizeof(Flag::MoveFlag));
    // The root moves and marks its children (the body, the head), and the head's world position is
    // read for the plate.
    step->AddPlacement(&root, true);
    step->Add(root.children().data());
    for (const Transform* child : root.children()) step->AddPlacement(child, child == headTr());
    // The animator whose state the body's driver follows.
    if (const Tessel::Animator* animator = _anim->animator())
        for (const void* line : animator->stateLines()) step->Add(line);
    // The plate, and the rectangle it moves: told of the move as a rectangle (its first and last
    // lines), and marking the rows below.
    if (const NickUI::BaseNickPad* plate = _myPad.get()) {
        step->Add(plate);
        step->Add(Line(plate, 1));
        if (const Transform* moved = plate->movedTransform()) {
            step->Add(moved);
            step->AddPlacement(moved, false);
            step->Add(reinterpret_cast<const char*>(moved) + sizeof(Tessel::RectTransform) - 1);
            step->Add(moved->children().data());
            for (const Transform* row : moved->children()) step->AddPlacement(row, false);
        }
    }
}

void Zealot::PlayAnim(std::int32_t newHash, float rate, float speed) {
    Anim().PlayAnim(newHash, rate, speed);
}

void Zealot::SetAnim(std::int32_t newHash) {
    Anim().SetAnim(newHash);
}

void Zealot::QuitAnim(std::int32_t hash) {
    Anim().QuitAnim(hash);
}

bool Zealot::canPlayHit() const {
    return Anim().canPlayHit();
}

bool Zealot::canChangeState() const {
    return Anim().canChangeState();
}

void Zealot::SetMixValue(float value, float time) {
    Anim().SetMixValue(value, time);
    _rideAnim->SetMixValue(value, time);
}

void Zealot::SetMoveSpeed(float speed) {
    Move().ChangeSpeed(speed);
}

void Zealot::MoveTo(Vector3 dest, Callback callback) {
    Root();
    Move().MoveTo(dest, std::move(callback));
}

void Zealot::MoveList(const std::vector<Vector3>& dest, Callback callback) {
    Root();
    Move().MoveList(dest, std::move(callback));
}

void Zealot::Shift(Vector3 dest, float time, Callback callback) {
    Root();
    Move().Shift(dest, time, std::move(callback));
}

void Zealot::Stop() {
    Move().Stop();
}

void Zealot::ForceStop() {
    Move().ForceStop();
}

bool Zealot::moving() const {
    return Move().moving();
}

void Zealot::SetShader(std::int32_t shader, bool shared, bool flash) {
    Part(_avatar).SetShader(shader, shared, flash);
}

void Zealot::SetRideShader(std::int32_t shader, bool shared, bool flash) {
    Part(_ride).SetShader(shader, shared, flash);
}

void Zealot::SetWingShader(std::int32_t shader, bool shared, bool flash) {
    Part(_wing).SetShader(shader, shared, flash);
}

void Zealot::SetRideInt(const std::string& name, std::int32_t value) {
    Part(_ride).SetInt(name, value);
}

void Zealot::SetWingInt(const std::string& name, std::int32_t value) {
    Part(_wing).SetInt(name, value);
}

void Zealot::SetBurn(std::int32_t shader, float time, float delay) {
    Part(_avatar).SetBurn(shader, time, delay);
}

void Zealot::SetRideID(std::int32_t id) {
    Anim();
    if (id == _rideID) return;
    _rideID = id;
    if (!_inRide) return;
    _rideAnim->PlayAnim(StateFlagUtil::StandID, 0);
    _anim->PlayAnim(_rideID, 0);
}

void Zealot::CheckRide() const {
    Root();
    const Tessel::FormatArg inRide[] = {_inRide};
    VLogger::Error("inRide:{0}", inRide);
    const Tessel::FormatArg rideGo[] = {NameOf(_rideGo.Get())};
    VLogger::Error("rideGo:{0}", rideGo);
    const Tessel::FormatArg model[] = {NameOf(_model.Get())};
    VLogger::Error("model:{0}", model);
}

void Zealot::Ride(bool value, bool setStand) {
    Transform& root = Root();
    Anim();
    if (value == _inRide) return;
    _inRide = value;
    if (!_rideGo) return;
    if (value) {
        _rideGo->SetActive(true);
        _rideAnim->RefreshMix();
        if (!_backTr || !_model) return;  // a mount without a seat carries nobody
        set_height(_s_height * 0.6f + (_backTr->position().y - root.position().y));
        _model->transform()->SetParent(_backTr.Get(), false);
        _rideAnim->PlayAnim(StateFlagUtil::StandID, 0);
        _anim->PlayAnim(_rideID, 0);
        return;
    }
    _rideGo->SetActive(false);
    if (_model) _model->transform()->SetParent(&root, false);
    if (setStand) _anim->PlayAnim(StateFlagUtil::StandID, 0);
    set_height(_s_height);
}

void DescribeZealot(Tessel::TypeRegistry& types) {
    using Z = Zealot;
    types.Class<Z>("MMO.SC.Zealot")
        .Base<SCV>()
        .Method<&Z::SetInfo>("SetInfo")
        .Method<&Z::SetMoveSpeed>("SetMoveSpeed")
        .Method<&Z::PlayAnim>("PlayAnim")
        .Method<[](Z& z, std::int32_t hash, float rate) { z.PlayAnim(hash, rate); }>("PlayAnim")
        .Method<[](Z& z, std::int32_t hash) { z.PlayAnim(hash); }>("PlayAnim")
        .Method<&Z::SetAnim>("SetAnim")
        .Method<&Z::QuitAnim>("QuitAnim")
        .Method<&Z::Shift>("Shift")
        .Method<&Z::MoveTo>("MoveTo")
        .Method<&Z::MoveList>("MoveList")
        .Method<&Z::ForceStop>("ForceStop")
        .Method<&Z::Stop>("Stop")
        .Method<&Z::SetMixValue>("SetMixValue")
        .Method<&Z::SetShader>("SetShader")
        .Method<[](Z& z, std::int32_t shader, bool shared) { z.SetShader(shader, shared); }>("SetShader")
        .Method<[](Z& z, std::int32_t shader) { z.SetShader(shader); }>("SetShader")
        .Method<&Z::SetRideShader>("SetRideShader")
        .Method<[](Z& z, std::int32_t shader, bool shared) { z.SetRideShader(shader, shared); }>("SetRideShader")
        .Method<[](Z& z, std::int32_t shader) { z.SetRideShader(shader); }>("SetRideShader")
        .Method<&Z::SetWingShader>("SetWingShader")
        .Method<[](Z& z, std::int32_t shader, bool shared) { z.SetWingShader(shader, shared); }>("SetWingShader")
        .Method<[](Z& z, std::int32_t shader) { z.SetWingShader(shader); }>("SetWingShader")
        .Method<&Z::SetRideInt>("SetRideInt")
        .Method<&Z::SetWingInt>("SetWingInt")
        .Method<&Z::SetBurn>("SetBurn")
        .Method<&Z::SetRideID>("SetRideID")
        .Method<&Z::CheckRide>("CheckRide")
        .Method<&Z::Ride>("Ride")
        .Method<[](Z& z, bool value) { z.Ride(value); }>("Ride")
        .Method<&Z::Del>("Del")
        .Method<&Z::ReadyToWork>("ReadyToWork")
        .Method<&Z::Update>("Update")
        .Method<&Z::GetSCVType>("GetSCVType")
        .Property<&Z::canPlayHit>("canPlayHit")
        .Property<&Z::canChangeState>("canChangeState")
        .Property<&Z::moving>("moving")
        .Property<&Z::inRide>("inRide")
        .Property<&Z::dir, &Z::set_dir>("dir");
}

}  // namespace MMO::SC
