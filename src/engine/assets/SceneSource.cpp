/*
 * Gives SceneManager a source that looks a scene up in the loaded bundles and builds its root
 * objects into the scene it is handed. A scene's entry is read and parsed only once its name or
 * path has matched.
 */
#include "engine/assets/SceneSource.h"

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/JsonValue.h"
#include "engine/assets/TreeReader.h"
#include "engine/scene/Scene.h"

namespace Tessel {

namespace {

bool FillScene(Scene& scene, const std::string& name) {
    for (Bundle* bundle : Bundle::GetAllLoadedBundles()) {
        for (const BundleSceneInfo& info : bundle->data().scenes()) {
            if (info.path != name && info.SceneName() != name) continue;
            Variant description =
                ParseJson(AsText(bundle->data().ReadEntry(info.entry, BundleFormat::MaxDescriptionBytes)));
            if (description.type() != Variant::Type::Object) throw DataError(info.path + " is not a JSON object");
            scene.set_name(info.SceneName());  // the same name however it was asked for
            BundleContext context(*bundle, info.path);
            TreeReader reader(&context, false);
            if (const Variant* roots = description.Find("roots"))
                for (const Variant& root : roots->AsArray()) reader.Build(root, nullptr, &scene);
            // Runs after the last root is built, because a field in one root may refer to an
            // object in another.
            reader.Finish();
            return true;
        }
    }
    // False means that no loaded bundle lists the scene; a listed scene with bad content raises
    // instead.
    return false;
}

}  // namespace

void EnsureSceneSource() {
    static bool added = false;
    if (added) return;
    added = true;
    SceneManager::Instance().AddSource(SceneManager::Source(&FillScene));
}

}  // namespace Tessel
