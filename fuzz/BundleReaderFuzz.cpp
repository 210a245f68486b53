// Bundles from outside: the archive, the manifest, every asset, templates and their copies, scenes.
// The same bytes are also read as a template's description on their own.
#include <cstdint>

#include "engine/assets/Bundle.h"
#include "engine/assets/JsonValue.h"
#include "engine/assets/RegisterAssetsTypes.h"
#include "engine/assets/Template.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {

using namespace Tessel;

// The fields span a number, a string, a list of numbers, single references and a list of
// references, so that reading a component from a bundle passes through each of these kinds.
class FuzzHolder : public Component {
public:
    float speed = 0;
    std::string label;
    std::vector<int> ids;
    Ref<Transform> hand;
    Ref<SceneObject> prefab;
    std::vector<Ref<Object>> list;
};

// Fills process-wide registries, so it runs once, through the static in the entry point, and
// before the first bundle is read.
bool Prepare() {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterAssetsTypes(types);
    // An input reaches the fields only by spelling this type name and these field names, so
    // renaming one makes stored inputs miss it.
    DescribeComponent<FuzzHolder>(types, "Fuzz.Holder")
        .Base<Component>()
        .Field<&FuzzHolder::speed>("speed")
        .Field<&FuzzHolder::label>("label")
        .Field<&FuzzHolder::ids>("ids")
        .Field<&FuzzHolder::hand>("hand")
        .Field<&FuzzHolder::prefab>("prefab")
        .Field<&FuzzHolder::list>("list");
    Console::Instance().SetEcho(false);
    Clock::Instance().SetFixedStep(true);
    return true;
}

// Uses up the bundle: it is unloaded at the end, and the caller must not touch it afterwards.
void Exercise(Bundle* bundle) {
    for (Object* asset : bundle->LoadAllAssets())
        if (auto* tree = dynamic_cast<Template*>(asset)) Object::DestroyImmediate(tree->Instantiate());
    auto& scenes = SceneManager::Instance();
    // Additive loading keeps the earlier scenes, so the frame below runs with the bundle's scenes
    // side by side.
    for (const std::string& path : bundle->GetAllScenePaths()) scenes.LoadScene(path, LoadSceneMode::Additive);
    FrameLoop::Instance().RunFrame();
    Scene* first = scenes.activeScene();
    // The loop walks a copy of the scene list, since unloading may change the list itself. The
    // active scene stays, so one scene is left for the next input.
    for (Scene* scene : std::vector<Scene*>(scenes.scenes()))
        if (scene != first) (void)scenes.UnloadSceneAsync(scene);
    // The unloads above are asynchronous; another frame gives them a turn before the bundle goes.
    FrameLoop::Instance().RunFrame();
    bundle->Unload(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Prepare();
    (void)ready;
    if (Bundle* bundle = Bundle::LoadFromMemory(Bytes(data, data + size))) Exercise(bundle);
    try {
        // The second reading is independent of the first: bytes that are no bundle may still be a
        // JSON description, and here no bundle stands behind the template.
        const Variant description = ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
        if (Template* tree = Template::FromDescription(description, nullptr, "fuzz")) {
            Object::DestroyImmediate(tree->Instantiate());
            Object::DestroyImmediate(tree);
        }
    } catch (const std::exception&) {
    }
    // Placed after the try block so that it also runs when parsing raised, before the next input
    // starts.
    Object::FlushDestroyed();
    return 0;
}
