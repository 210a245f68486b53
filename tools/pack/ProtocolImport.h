#pragma once

#include <vector>

#include "pack/BundleWriter.h"

namespace VeskPack {

/// Compiles every protocol definition of a bundle's files (".proto") into the descriptor set that
/// scripts register with the protocol buffer library, and returns the files with each definition
/// replaced: `pb/login.proto` becomes `pb/login.pb`, the text asset `pb/login`, holding the set of
/// that file and everything it imports, imports first. Imports are resolved among the bundle's own
/// files by their path inside the bundle and never on the disk. Raises SourceError naming the
/// definition, its line and its column.
std::vector<SourceFile> CompileProtocols(std::vector<SourceFile> files);

}  // namespace VeskPack
