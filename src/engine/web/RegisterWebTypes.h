#pragma once

namespace Tessel {

class TypeRegistry;

/// Describes the web requests, their forms and download handlers, and adds the "bundle" kind of
/// download handler.
void RegisterWebTypes(TypeRegistry& types);

}  // namespace Tessel
