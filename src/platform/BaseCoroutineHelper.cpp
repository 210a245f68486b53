#include "platform/BaseCoroutineHelper.h"

#include "engine/scene/Transform.h"
#include "platform/BaseLogger.h"

namespace Vesk::Plugins::Base {

using Tessel::Routine;
using Tessel::RoutineHandle;
using Tessel::SceneObject;

BaseCoroutineHelper& BaseCoroutineHelper::Instance() {
    static BaseCoroutineHelper* instance = new BaseCoroutineHelper();  // lives for the whole process
    return *instance;
}

BaseCoroutineHelper::BaseCoroutineHelper() {
    SceneObject* object = SceneObject::Create(std::string(COROUTINEHELPER_GONAME));
    SceneObject::DontDestroyOnLoad(object);
    _coroutineHelperObj = object;
}

BaseCoroutineHelper::CoroutineCore* BaseCoroutineHelper::GetCoroutineCore(const std::string& coreName) const {
    const auto it = _cores.find(coreName);
    return it != _cores.end() && it->second ? it->second.Get() : nullptr;
}

BaseCoroutineHelper::CoroutineCore* BaseCoroutineHelper::CreateCoroutineCore(const std::string& coreName) {
    SceneObject* object = SceneObject::Create(coreName);
    if (_coroutineHelperObj) object->transform()->SetParent(_coroutineHelperObj->transform(), false);
    auto* core = object->AddComponent<CoroutineCore>();
    _cores[coreName] = core;
    return core;
}

BaseCoroutineHelper::CoroutineCore* BaseCoroutineHelper::GetOrCreateCoroutineCore(const std::string& coreName) {
    if (CoroutineCore* core = GetCoroutineCore(coreName)) return core;
    return CreateCoroutineCore(coreName);
}

RoutineHandle BaseCoroutineHelper::StartCoroutine(const std::string& coreName, Routine routine) {
    return GetOrCreateCoroutineCore(coreName)->StartRoutine(std::move(routine));
}

RoutineHandle BaseCoroutineHelper::StartCoroutine(Routine routine) {
    return StartCoroutine(std::string(DEFAULT_COROUTINEHELPER), std::move(routine));
}

void BaseCoroutineHelper::StopCoroutine(const std::string& coreName, const RoutineHandle& handle) {
    if (CoroutineCore* core = GetCoroutineCore(coreName)) {
        core->StopRoutine(handle);
    } else {
        BaseLogger::Error("You StopCoroutine with error coreName:{0}", coreName);
    }
}

void BaseCoroutineHelper::StopCoroutine(const std::string& coreName, const Routine& routine) {
    if (CoroutineCore* core = GetCoroutineCore(coreName)) {
        core->StopRoutine(routine);
    } else {
        BaseLogger::Error("You StopCoroutine with error coreName:{0}", coreName);
    }
}

void BaseCoroutineHelper::StopCoroutine(const RoutineHandle& handle) {
    StopCoroutine(std::string(DEFAULT_COROUTINEHELPER), handle);
}

void BaseCoroutineHelper::StopCoroutine(const Routine& routine) {
    StopCoroutine(std::string(DEFAULT_COROUTINEHELPER), routine);
}

void BaseCoroutineHelper::StopAllCoroutines(const std::string& coreName) {
    if (CoroutineCore* core = GetCoroutineCore(coreName)) {
        core->StopAllRoutines();
    } else {
        BaseLogger::Error("Not have this coreName:{0}", coreName);
    }
}

void BaseCoroutineHelper::StopAllCoroutines() {
    for (const auto& [name, core] : _cores)
        if (core) core->StopAllRoutines();
}

void BaseCoroutineHelper::DestroyCoroutineCore(const std::string& coreName) {
    const auto it = _cores.find(coreName);
    if (it == _cores.end()) return;
    const Tessel::Ref<CoroutineCore> core = it->second;
    _cores.erase(it);
    if (!core) return;
    core->StopAllRoutines();
    Tessel::Object::DestroyImmediate(core->sceneObject());
}

}  // namespace Vesk::Plugins::Base
