#pragma once

#include <cstdint>
#include <memory>

namespace Tessel {
class Camera;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::SC {
class SCV;
}

namespace MMO::NickUI {

/// A name plate over a character's head, as the views and the name-plate manager see it. A view
/// holds its plate, tells it its visibility and calls Update every frame; the scripts give the
/// plate back with Del before they delete the view.
class BaseNickPad : public std::enable_shared_from_this<BaseNickPad> {
public:
    virtual ~BaseNickPad() = default;

    /// The plate type it was made for, whose pool it goes back to.
    virtual std::int32_t type() const = 0;
    virtual bool visible() const = 0;
    virtual void set_visible(bool visible) = 0;
    /// Puts the plate under `tr`, off screen until the first Update, with every row reset.
    virtual std::shared_ptr<BaseNickPad> SetInfo(Tessel::Transform* tr) = 0;
    /// Follows the bound view's head object: `main` renders the world, `ui` the plate's layer.
    virtual void Update(float deltaTime, Tessel::Camera* main, Tessel::Camera* ui) = 0;
    /// Binds the view and becomes its plate.
    virtual void BindSCV(const std::shared_ptr<SC::SCV>& scv) = 0;
    /// Unbinds and goes back to the manager's pool of its type.
    virtual void Del() = 0;
    /// Releases everything; only for a spare plate, by the manager's Destroy.
    virtual void Destroy() = 0;
    /// The transform that Update moves, for a view that fetches its frame's memory ahead; or null.
    virtual const Tessel::Transform* movedTransform() const { return nullptr; }
};

void DescribeBaseNickPad(Tessel::TypeRegistry& types);

}  // namespace MMO::NickUI
