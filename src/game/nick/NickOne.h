#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Maths.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class Camera;
class SceneObject;
class Transform;
class TypeRegistry;
}  // namespace Tessel

namespace MMO::NickUI {

struct NickStep;

/// One floating combat number: a row of prefix images and the digits of a value, centred on a
/// root object in the number layer, that follows a world point, pops on its level's scale curve and
/// flies off with its launch velocity. Everything it shows comes from the name-plate manager's
/// pools and goes back to them in Del; the row is laid out once, when it is built. Main thread only.
class NickOne : public std::enable_shared_from_this<NickOne> {
public:
    NickOne();

    /// Takes a root object and puts it under `tr` at its origin.
    std::shared_ptr<NickOne> SetInfo(Tessel::Transform& tr);
    /// Builds the row: the prefix sprites `super`, then the digits of `value`, most significant first,
    /// digit d showing sprite `preIndex` + d. `flag`: a value of 0 or less shows the digit 0.
    std::shared_ptr<NickOne> GetNum(std::int64_t value, std::int32_t preIndex, const std::vector<std::int32_t>& super,
                                    bool flag);
    /// Starts the script of `level` (0 to 2) over the world point `from`, with the launch velocity
    /// `speed` and the uniform `scale`.
    void Fly(Tessel::Vector3 from, Tessel::Vector3 speed, std::int32_t level, float scale);
    /// Advances the number; true once its script has ended.
    bool Update(float deltaTime, Tessel::Camera& main, Tessel::Camera& ui);
    /// Gives the images, the root and the number itself back to the manager, once; a number in
    /// flight stops flying.
    void Del();
    /// Set up and not given back yet.
    bool live() const { return _live; }
    /// The digits of `value`, least significant first, into `out`.
    static void Digits(std::int64_t value, bool flag, std::vector<std::int32_t>& out);
    /// Places the root at the world position, at local depth 0 in its layer.
    void set_pos(Tessel::Vector3 value);
    /// The root's world position.
    Tessel::Vector3 pos() const;

    Tessel::SceneObject* root() const { return _root.Get(); }
    const std::vector<std::int32_t>& digits() const { return _numList; }
    std::int32_t phase() const { return _index; }
    Tessel::Vector3 flown() const { return _to; }
    Tessel::Vector3 velocity() const { return _speed; }

private:
    /// Gives back the images and the root and leaves the numbers in flight.
    void Release();
    /// Gives back the images of the number shown, each under the id it was taken with.
    void ReleaseImages();
    void EnterPhase();
    void TakeImage(std::int32_t id, std::vector<Tessel::Ref<Tessel::SceneObject>>& into, float& x, float& height);

    std::vector<Tessel::Ref<Tessel::SceneObject>> _super;
    std::vector<Tessel::Ref<Tessel::SceneObject>> _num;
    Tessel::Ref<Tessel::SceneObject> _root;
    bool _live = false;
    std::int32_t _preIndex = 0;
    std::vector<std::int32_t> _superList;
    std::vector<std::int32_t> _numList;  // least significant first
    Tessel::Vector3 _from;
    Tessel::Vector3 _to;
    Tessel::Vector3 _speed;
    Tessel::Vector3 _baseSpeed;
    Tessel::Vector3 _baseScale{1, 1, 1};
    std::int32_t _index = 0;
    std::shared_ptr<const NickStep> _step;
    float _time = 0;
    std::array<float, 3> _scale{0, 0, 1};
};

void DescribeNickOne(Tessel::TypeRegistry& types);

}  // namespace MMO::NickUI
