#pragma once

#include "engine/reflect/Object.h"

namespace Tessel {
class SceneObject;
class Text;
class Transform;
class TypeRegistry;
}  // namespace Tessel

/// The launcher's loading view: a copy of the view template with a percentage in its child
/// "ProgInfo". The progress (0 to 100) is kept even while no view exists and shown as soon as one
/// does. One instance for the process; main thread only.
class DriverLoadView {
public:
    static DriverLoadView& Instance();

    float progress() const { return _progress; }
    /// Drops the current view; with an object, takes it as the view and shows the kept progress.
    void Init(Tessel::SceneObject* viewGO);
    /// Makes the view a child of `p`, keeping its local placement.
    void SetParent(Tessel::Transform* p);
    /// Stores the value and shows it as "40.00%".
    void SetProgress(float progress);
    /// Destroys the view when there is one.
    void Destroy();

    Tessel::SceneObject* view() const { return _viewGO.Get(); }
    /// The text the view shows now; "" without a view.
    std::string shownText() const;

private:
    DriverLoadView() = default;

    float _progress = 0;
    Tessel::Ref<Tessel::SceneObject> _viewGO;
    Tessel::Ref<Tessel::Text> _progInfoText;
};

void DescribeDriverLoadView(Tessel::TypeRegistry& types);
