#include "platform/PathUtils.h"

#include "engine/reflect/ClassBuilder.h"
#include "platform/FileUtils.h"
#include "platform/PlatformPaths.h"

namespace Vesk::Plugins::Utils {

namespace {

std::string Join(std::string_view base, std::string_view relative) {
    std::string path(base);
    path += relative;
    return path;
}

}  // namespace

const std::string& PathUtils::root() {
    static const std::string path = PlatformPaths::PersistentDataPath();
    return path;
}

const std::string& PathUtils::resRoot() {
    static const std::string path = root() + "/" + std::string(PDRESROOT_NAME);
    return path;
}

const std::string& PathUtils::SABasePath() {
    static const std::string path = PlatformPaths::StreamingAssetsPath() + "/";
    return path;
}

const std::string& PathUtils::PDBasePath() {
    static const std::string path = resRoot() + "/";
    return path;
}

std::string PathUtils::GetSAResRealFilePath(std::string_view filePath) {
    return Join(SABasePath(), filePath);
}

std::string PathUtils::GetPDResRealFilePath(std::string_view filePath) {
    return Join(PDBasePath(), filePath);
}

std::string PathUtils::GetAutoResRealFilePath(std::string_view filePath) {
    std::string persistent = GetPDResRealFilePath(filePath);
    return FileUtils::IsFileExists(persistent) ? persistent : GetSAResRealFilePath(filePath);
}

const std::string& PathUtils::URISAPrefix() {
    static const std::string prefix;
    return prefix;
}

const std::string& PathUtils::URIPDPrefix() {
    static const std::string prefix = "file://";
    return prefix;
}

std::string PathUtils::GetResURIAtSA(std::string_view realFilePath) {
    return Join(URISAPrefix(), realFilePath);
}

std::string PathUtils::GetResURIAtPD(std::string_view realFilePath) {
    return Join(URIPDPrefix(), realFilePath);
}

const std::string& PathUtils::URISABasePath() {
    static const std::string path = URISAPrefix() + SABasePath();
    return path;
}

const std::string& PathUtils::URIPDBasePath() {
    static const std::string path = URIPDPrefix() + PDBasePath();
    return path;
}

std::string PathUtils::GetSAResURI(std::string_view filePath) {
    return Join(URISABasePath(), filePath);
}

std::string PathUtils::GetPDResURI(std::string_view filePath) {
    return Join(URIPDBasePath(), filePath);
}

std::string PathUtils::GetAutoResURI(std::string_view filePath) {
    return FileUtils::IsFileExists(GetPDResRealFilePath(filePath)) ? GetPDResURI(filePath) : GetSAResURI(filePath);
}

void DescribePathUtils(Tessel::TypeRegistry& types) {
    types.Class<PathUtils>("Vesk.Plugins.Utils.PathUtils")
        .StaticProperty<&PathUtils::root>("root")
        .StaticProperty<&PathUtils::resRoot>("resRoot")
        .StaticProperty<&PathUtils::SABasePath>("SABasePath")
        .StaticProperty<&PathUtils::PDBasePath>("PDBasePath")
        .Function<&PathUtils::GetSAResRealFilePath>("GetSAResRealFilePath")
        .Function<&PathUtils::GetPDResRealFilePath>("GetPDResRealFilePath")
        .Function<&PathUtils::GetAutoResRealFilePath>("GetAutoResRealFilePath")
        .StaticProperty<&PathUtils::URISAPrefix>("URISAPrefix")
        .StaticProperty<&PathUtils::URIPDPrefix>("URIPDPrefix")
        .Function<&PathUtils::GetResURIAtSA>("GetResURIAtSA")
        .Function<&PathUtils::GetResURIAtPD>("GetResURIAtPD")
        .StaticProperty<&PathUtils::URISABasePath>("URISABasePath")
        .StaticProperty<&PathUtils::URIPDBasePath>("URIPDBasePath")
        .Function<&PathUtils::GetSAResURI>("GetSAResURI")
        .Function<&PathUtils::GetPDResURI>("GetPDResURI")
        .Function<&PathUtils::GetAutoResURI>("GetAutoResURI");
}

}  // namespace Vesk::Plugins::Utils
