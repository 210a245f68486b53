#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/reflect/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::Plugins::Base {

/// The shared host of routines for code that is not a component: one scene object
/// "CoroutineHelper" that survives scene loads, with one child per named core. Each core runs its
/// own routines, so a service can stop or drop all of its routines at once; cores are made by
/// the first start under their name. Failures are logged, never thrown. Main thread only.
class BaseCoroutineHelper {
public:
    static constexpr std::string_view COROUTINEHELPER_GONAME = "CoroutineHelper";
    static constexpr std::string_view DEFAULT_COROUTINEHELPER = "MainCoroutine";

    /// The one host, made with its scene object on first use.
    static BaseCoroutineHelper& Instance();

    Tessel::RoutineHandle StartCoroutine(const std::string& coreName, Tessel::Routine routine);
    Tessel::RoutineHandle StartCoroutine(Tessel::Routine routine);
    void StopCoroutine(const std::string& coreName, const Tessel::RoutineHandle& handle);
    void StopCoroutine(const std::string& coreName, const Tessel::Routine& routine);
    void StopCoroutine(const Tessel::RoutineHandle& handle);
    void StopCoroutine(const Tessel::Routine& routine);
    void StopAllCoroutines(const std::string& coreName);
    /// Every routine of every live core.
    void StopAllCoroutines();
    /// Stops the core's routines and destroys its object at once; an unknown name does nothing.
    void DestroyCoroutineCore(const std::string& coreName);

private:
    /// A place for the engine to run routines; when its object goes, its routines end.
    class CoroutineCore : public Tessel::Component {
    public:
        void OnDestroy() override { StopAllRoutines(); }
    };

    BaseCoroutineHelper();

    CoroutineCore* GetCoroutineCore(const std::string& coreName) const;
    CoroutineCore* CreateCoroutineCore(const std::string& coreName);
    CoroutineCore* GetOrCreateCoroutineCore(const std::string& coreName);

    Tessel::Ref<Tessel::SceneObject> _coroutineHelperObj;
    std::map<std::string, Tessel::Ref<CoroutineCore>, std::less<>> _cores;
};

}  // namespace Vesk::Plugins::Base
