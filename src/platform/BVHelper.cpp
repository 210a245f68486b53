#include "platform/BVHelper.h"

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::Plugins::Common {

std::string BVHelper::GetBVPath(std::string_view path) {
    return GetBVPath(path, brookvaleName);
}

std::string BVHelper::GetBVPath(std::string_view path, std::string_view name) {
    std::string full(BROOKVALE_PREFIX);
    full += name;
    full += '/';
    full += path;
    return full;
}

std::string BVHelper::GetBVMapPath(std::string_view path) {
    return GetBVMapPath(path, brookvaleMapContent);
}

std::string BVHelper::GetBVMapPath(std::string_view path, std::string_view mapContent) {
    return NeedBVMap(mapContent) ? GetBVPath(path, mapContent) : std::string(path);
}

bool BVHelper::NeedBVMap() {
    return NeedBVMap(brookvaleMapContent);
}

bool BVHelper::NeedBVMap(std::string_view mapContent) {
    return mapContent != DEFAULT_BROOKVALEMAPCONTENT;
}

void DescribeBVHelper(Tessel::TypeRegistry& types) {
    using Path = std::string (*)(std::string_view);
    using PathIn = std::string (*)(std::string_view, std::string_view);
    types.Class<BVHelper>("Vesk.Plugins.Common.BVHelper")
        .Function<static_cast<Path>(&BVHelper::GetBVPath)>("GetBVPath")
        .Function<static_cast<PathIn>(&BVHelper::GetBVPath)>("GetBVPath")
        .Function<static_cast<Path>(&BVHelper::GetBVMapPath)>("GetBVMapPath")
        .Function<static_cast<PathIn>(&BVHelper::GetBVMapPath)>("GetBVMapPath")
        .Function<static_cast<bool (*)()>(&BVHelper::NeedBVMap)>("NeedBVMap")
        .Function<static_cast<bool (*)(std::string_view)>(&BVHelper::NeedBVMap)>("NeedBVMap")
        .StaticField<&BVHelper::brookvaleName>("brookvaleName")
        .StaticField<&BVHelper::brookvaleMapContent>("brookvaleMapContent")
        .StaticField<&BVHelper::brookvaleCustomContent>("brookvaleCustomContent");
}

}  // namespace Vesk::Plugins::Common
