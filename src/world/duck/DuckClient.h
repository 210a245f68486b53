#pragma once

#include <string>

namespace Tessel {
class Transform;
}

namespace Vesk::VeskEngine::Game {

/// How far a client of the pooled loader is from the loader's origin (the camera's followed point,
/// or null when there is no game camera), in world units. 0 keeps the client always in range.
class ILen {
public:
    virtual ~ILen() = default;
    virtual float GetLen(Tessel::Transform* origin) = 0;
};

/// Told when a client's last request is complete. A request that ends with nothing is told
/// Crash("") first, then OK().
class ILoad {
public:
    virtual ~ILoad() = default;
    virtual void OK() = 0;
    virtual void Crash(const std::string& log) = 0;
};

}  // namespace Vesk::VeskEngine::Game
