#pragma once

#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessel {

/// Bytes as an asset: a script, a table, a text. `text` is the bytes taken as UTF-8, unchecked.
/// Main thread only.
class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(Bytes bytes) : _bytes(std::move(bytes)) {}

    std::string text() const { return std::string(AsText(_bytes)); }
    const Bytes& bytes() const { return _bytes; }

private:
    Bytes _bytes;
};

/// Publishes the class to scripts (RegisterAssetsTypes calls it).
void DescribeTextAsset(TypeRegistry& types);

}  // namespace Tessel
