#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class Texture2D;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::Utils {

/// HTTP for scripts: GET, form POST and pictures, each a download of up to three attempts run on
/// the routine host's default core. The callback gets the body as text (or the decoded texture)
/// after a good download, and nil after a failed one; a cancelled request calls nothing. Main
/// thread only.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    /// One request in flight, as RequestByUrl hands it out.
    class RequestHandle {
    public:
        explicit RequestHandle(Tessel::RoutineHandle routine) : _routine(std::move(routine)) {}
        bool running() const { return _routine.running(); }
        const Tessel::RoutineHandle& routine() const { return _routine; }

    private:
        Tessel::RoutineHandle _routine;
    };
    using OnTextFinished = Tessel::Delegate<void(std::optional<std::string>)>;
    using OnTextureFinished = Tessel::Delegate<void(Tessel::Texture2D*)>;

    /// The service object; scripts may replace it, though not with nil.
    static inline std::shared_ptr<HttpRequest> Instance = std::make_shared<HttpRequest>();

    std::shared_ptr<RequestHandle> RequestByUrl(const std::string& path, const OnTextFinished& onRequestFinished);
    /// A form POST: each pair of the table with a text key is a field, its value as text.
    std::shared_ptr<RequestHandle> RequestByUrl(const std::string& path, const OnTextFinished& onRequestFinished,
                                                const Tessel::LuaTable& form);
    std::shared_ptr<RequestHandle> RequestTextureByUrl(const std::string& path,
                                                       const OnTextureFinished& onRequestFinished);
    void CancelRequestByUrl(const std::shared_ptr<RequestHandle>& c);
};

void DescribeHttpRequest(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Utils
