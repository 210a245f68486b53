#pragma once

#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {
class ResItem;
struct LoadResult;
}  // namespace Vesk::VeskEngine::Base

namespace Vesk::VeskEngine::Game {

/// Loads one resource by path through the resource manager (cached, with its dependencies) and
/// hands a fresh copy of it to the success callback. The item holds one reference on what it
/// loaded until Destroy or Dispose; Dispose is final. Subclasses change what is loaded and what
/// the callback receives. Main thread only.
class LoadGoItem : public std::enable_shared_from_this<LoadGoItem> {
public:
    using Success = Tessel::Delegate<void(Tessel::Object*)>;
    using Action = Tessel::Delegate<void()>;

    LoadGoItem(std::string path, Success success, Action fail, Action dispose);
    virtual ~LoadGoItem() = default;

    /// Nothing while loading, while a result is held (until Destroy) or once disposed.
    void StartLoad();
    /// The loaded item's object, or null.
    Tessel::Object* GetRes() const;
    void OK(const Base::LoadResult& result);
    void Cancel();
    /// Gives back what a successful load holds: the copy (at the end of the frame) and the reference.
    void Destroy();
    virtual void Dispose();

    const std::string& path() const { return _path; }
    bool loading() const { return _loading; }
    bool ok() const { return _ok; }
    bool isDispose() const { return _isDispose; }
    Tessel::Object* go() const { return _go.Get(); }

protected:
    virtual void _startLoad();
    virtual void _OK();

    std::string _path;
    Success _success;
    Action _fail;
    Action _dispose;
    bool _loading = false;
    bool _ok = false;
    bool _isDispose = false;
    std::shared_ptr<Base::ResItem> _item;
    Tessel::Ref<Tessel::Object> _go;
};

/// An interface template, loaded at the interface's priority.
class LoadUIItem : public LoadGoItem {
public:
    using LoadGoItem::LoadGoItem;

protected:
    void _startLoad() override;
};

/// A texture: nothing is copied, and the callback receives the loaded texture (null for anything else).
class LoadTextureItem : public LoadGoItem {
public:
    using LoadGoItem::LoadGoItem;

protected:
    void _startLoad() override;
    void _OK() override;
};

void DescribeLoadGoItem(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Game
