#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/foundation/Bytes.h"
#include "launcher/UrlList.h"

namespace Vesk::Plugins::Common {

/// The launcher's class-wide settings. `urlList` is the live URL list that every download of the
/// system reads once the launcher has loaded the packaged one. Main thread only.
struct DriverConfig {
    static inline std::int32_t defaultFrame = 30;
    static inline std::int32_t lowFrame = 10;
    static inline std::int32_t GameResolutionWidth = 1280;  // design size of the interface
    static inline std::int32_t GameResolutionHeight = 720;
    /// The packaged URL list's bytes, from its load until the release check drops them.
    static inline std::optional<Tessel::Bytes> urlListContent;
    static inline std::shared_ptr<UrlList> urlList;
    static inline bool isCheckUpdate = false;
};

void DescribeDriverConfig(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Common
