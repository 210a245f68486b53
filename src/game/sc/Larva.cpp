/*
 * Drives a view made of one avatar part and one jump driver, both taken from the view manager. An
 * order goes through the base class first and then to the part; the part's report comes back
 * through _OK, and _Done assembles once the count is complete. Assembly hangs the model under the
 * root, settles the size and leaves the callback and failure handling to SCV.
 */
#include "game/sc/Larva.h"

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/flag/AvatarFlag.h"
#include "game/flag/JumpFlag.h"
#include "game/sc/OB.h"
#include "game/sc/SCVMgr.h"

namespace MMO::SC {

std::shared_ptr<SCV> Larva::SetInfo() {
    const auto& mgr = SCVMgr::Instance();
    if (!mgr) throw Tessel::Error("a character view needs the view manager");
    if (_avatar) _avatar->Del();
    if (_jump) _jump->Del();
    _avatar = mgr->GenAvatarFlag(shared_from_this(), shared_from_this());
    _jump = mgr->GenJumpFlag(shared_from_this());
    _loading = false;
    _count = 0;
    _num = 1;
    return SCV::SetInfo();
}

void Larva::ReadyToWork(const std::shared_ptr<OB>& ob) {
    if (!ob) throw Tessel::ArgumentError("a view needs a load order");
    Root();
    if (!_avatar) throw Tessel::Error("the character view has been deleted");
    CheckResId(ob->modelPath);
    CheckResId(ob->matPath);
    // Assembly stays barred until the part has its order: SCV::ReadyToWork ends in the virtual
    // _Done, and a part may report before its own ReadyToWork returns.
    _loading = false;
    _count = 0;
    SCV::ReadyToWork(ob);
    _avatar->ReadyToWork(ob->modelPath, ob->matPath);
    _loading = true;
    // Picks up a part that has already reported: _count is then 1, equal to _num. Otherwise the
    // later _OK triggers the assembly.
    _Done();
}

void Larva::_OK() {
    ++_count;
    _Done();
}

void Larva::_Done() {
    // A deleted view has no part to assemble, whoever reports to it.
    if (_loading && _count == _num && _avatar) _Combine();
}

void Larva::_Combine() {
    _loading = false;
    _avatar->Knock();
    _avatar->Combine();
    _model = _avatar->model();
    Tessel::Transform* root = rootTr();
    if (_model && root) {
        Tessel::Transform* tr = _model->transform();
        tr->SetParent(root, false);
        tr->set_localPosition({0, 0, 0});
        tr->set_localRotation(Tessel::Quaternion::identity());
        tr->set_localScale({1, 1, 1});
        _avatar->CalcSize();
        // An order height of 0 takes the measured one, say 1.8, while an order height of 2.5 stays
        // 2.5.
        if (_s_height == 0) _s_height = _avatar->height();
        set_height(_s_height);
        if (_s_radius == 0) _s_radius = _avatar->radius();
        set_radius(_s_radius);
    } else {
        // A missing model or root counts as a failure, so the base step empties the view after the
        // callback.
        _crash = true;
    }
    SCV::_Combine();
}

void Larva::_Dispose() {
    if (_avatar) _avatar->Dispose();
    _model = nullptr;
    SCV::_Dispose();
}

void Larva::Del() {
    _loading = false;
    if (_avatar) _avatar->Del();
    _avatar = nullptr;
    if (_jump) _jump->Del();
    _jump = nullptr;
    _model = nullptr;
    SCV::Del();
}

void Larva::Update(float deltaTime) {
    Root();
    // The local copy keeps the driver alive while it runs, because Del clears _jump.
    const std::shared_ptr<Flag::JumpFlag> jump = _jump;
    if (jump) jump->Update(deltaTime);
    // A landing callback may have deleted the view.
    if (!_gameObject) return;
    SCV::Update(deltaTime);
}

void Larva::StartToJump(float speed, float up_a, float time, float down_a, Tessel::Transform* tr, Callback callback) {
    Root();
    if (!_jump) throw Tessel::Error("the character view has been deleted");
    _jump->StartToJump(speed, up_a, time, down_a, tr, std::move(callback));
}

void DescribeLarva(Tessel::TypeRegistry& types) {
    using L = Larva;
    types.Class<L>("MMO.SC.Larva")
        .Base<SCV>()
        .Method<&L::SetInfo>("SetInfo")
        .Method<&L::StartToJump>("StartToJump")
        .Method<&L::Update>("Update")
        .Method<&L::Del>("Del")
        .Method<&L::ReadyToWork>("ReadyToWork")
        .Method<&L::GetSCVType>("GetSCVType");
}

}  // namespace MMO::SC
