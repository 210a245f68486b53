#include "resources/LoadParam.h"

namespace Vesk::VeskEngine::Base {

std::string DescribeParam(const std::any& param) {
    if (!param.has_value()) return "null";
    if (const auto* text = std::any_cast<std::string>(&param)) return *text;
    if (const auto* text = std::any_cast<const char*>(&param)) return *text ? *text : "null";
    if (const auto* number = std::any_cast<int>(&param)) return std::to_string(*number);
    if (const auto* number = std::any_cast<std::int64_t>(&param)) return std::to_string(*number);
    return param.type().name();
}

std::shared_ptr<LoadParam> LoadParam::ABLoadParam(std::string rp, LoadFinished f, std::any p) {
    return std::make_shared<LoadParam>(std::move(rp), std::move(f), std::move(p), LoadPriority::Normal,
                                       BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB, false, true);
}

std::shared_ptr<LoadParam> LoadParam::UINormalLoadParam(std::string rp, LoadFinished f, std::any p) {
    return std::make_shared<LoadParam>(std::move(rp), std::move(f), std::move(p), LoadPriority::High,
                                       BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB_ASYNC_RESOBJ, false,
                                       true);
}

std::shared_ptr<LoadParam> LoadParam::DirectNoCacheLoadParam(std::string rp, LoadFinished f, std::any p) {
    return std::make_shared<LoadParam>(std::move(rp), std::move(f), std::move(p), LoadPriority::High,
                                       BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB_ASYNC_RESOBJ, true,
                                       false);
}

}  // namespace Vesk::VeskEngine::Base
