/*
 * Walks a transform and its descendants recursively to set layers, find components or nodes, and
 * print or check a subtree. The public functions test their root with IsAlive first, so a null or
 * destroyed root ends the call before anything is read from it. FindAnim and FindRender search
 * through PreOrder from the first child on, while FindTr and ApplyLayer take children from the
 * last.
 */
#include "world/duck/DuckUtils.h"

#include "base/VLogger.h"
#include "engine/animation/Animator.h"
#include "engine/foundation/Format.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/duck/DuckDefine.h"

namespace Vesk::VeskEngine::Game {

using Base::VLogger;
using Tessel::Transform;

namespace {

// A visitor that returns true ends the whole walk, because each level passes the true straight up;
// a node is visited before its children.
template <class Visit>
bool PreOrder(Transform* tr, const Visit& visit) {
    if (visit(tr)) return true;
    for (Transform* child : tr->children())
        if (PreOrder(child, visit)) return true;
    return false;
}

void DetailLines(Transform* tr, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += tr->sceneObject()->name();
    out += ' ';
    for (Tessel::Component* c : tr->sceneObject()->components()) out += "[" + c->GetClass().fullName() + "]";
    out += '\n';
    for (Transform* child : tr->children()) DetailLines(child, depth + 1, out);
}

}  // namespace

void DuckUtils::ApplyLayer(Transform* tr, std::int32_t layer) {
    if (!Tessel::Object::IsAlive(tr)) return;
    tr->sceneObject()->set_layer(layer);
    const auto& children = tr->children();
    for (auto i = children.size(); i-- > 0;) ApplyLayer(children[i], layer);
}

Tessel::Animator* DuckUtils::FindAnim(Transform* tr) {
    if (!Tessel::Object::IsAlive(tr)) return nullptr;
    Tessel::Animator* found = nullptr;
    // Each visit overwrites `found`, so it is null again after every miss and the walk can end
    // without a hit.
    PreOrder(tr, [&](Transform* t) { return (found = t->sceneObject()->GetComponent<Tessel::Animator>()) != nullptr; });
    return found;
}

Tessel::Renderer* DuckUtils::FindRender(Transform* tr) {
    if (!Tessel::Object::IsAlive(tr)) return nullptr;
    if (auto* own = tr->sceneObject()->GetComponent<Tessel::Renderer>()) return own;
    Tessel::Renderer* found = nullptr;
    PreOrder(tr, [&](Transform* t) {
        // A node with the right name but no renderer returns false, so the search goes on below
        // and after it.
        if (t->sceneObject()->name() != DuckDefine::BodyName) return false;
        return (found = t->sceneObject()->GetComponent<Tessel::Renderer>()) != nullptr;
    });
    return found;
}

Transform* DuckUtils::FindTr(Transform* root, const std::string& name) {
    if (!Tessel::Object::IsAlive(root)) return nullptr;
    if (root->sceneObject()->name() == name) return root;
    const auto& children = root->children();
    // The index is unsigned, so it is tested before it is lowered: three children give 2, 1, 0,
    // and none gives no turn.
    for (auto i = children.size(); i-- > 0;)
        if (Transform* found = FindTr(children[i], name)) return found;
    return nullptr;
}

std::string DuckUtils::Detail(Transform* tr) {
    if (!Tessel::Object::IsAlive(tr)) return {};
    std::string out = tr->sceneObject()->name() + ":\n";
    DetailLines(tr, 0, out);
    return out;
}

void DuckUtils::CheckIt(Transform* tr, const std::string& say) {
    if (!Tessel::Object::IsAlive(tr)) return;
    for (Transform* child : tr->children()) {
        if (child->sceneObject()->name().find("(Clone)") != std::string::npos)
            VLogger::Error(Tessel::Format("有毒 {0}", {say}));
        else
            CheckIt(child, say);
    }
}

}  // namespace Vesk::VeskEngine::Game
