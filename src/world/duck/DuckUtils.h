#pragma once

#include <cstdint>
#include <string>

namespace Tessel {
class Animator;
class Renderer;
class Transform;
}  // namespace Tessel

namespace Vesk::VeskEngine::Game {

/// Hierarchy helpers of the pooled loader and the character views. A null root gives null, the
/// empty text or nothing. Main thread only.
class DuckUtils {
public:
    /// The layer of `tr`'s object and of every descendant.
    static void ApplyLayer(Tessel::Transform* tr, std::int32_t layer);
    /// The first animation controller in depth-first pre-order, `tr` included.
    static Tessel::Animator* FindAnim(Tessel::Transform* tr);
    /// `tr`'s own renderer, else that of the first node named DuckDefine.BodyName (exactly) that has one.
    static Tessel::Renderer* FindRender(Tessel::Transform* tr);
    /// `root` when it has the name, else the first match under its children taken from the last.
    static Tessel::Transform* FindTr(Tessel::Transform* root, const std::string& name);
    /// "name:\n", then a line per node: two spaces a level, the name, a space and "[Full.Type]" per component.
    static std::string Detail(Tessel::Transform* tr);
    /// Logs an error naming `say` for each descendant copy ("(Clone)" in its name) not under another.
    static void CheckIt(Tessel::Transform* tr, const std::string& say);
};

}  // namespace Vesk::VeskEngine::Game
