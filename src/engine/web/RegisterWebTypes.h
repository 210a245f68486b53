#pragma once

namespace Tessel {

class TypeRegistry;

/// Describes the web requests, their forms and download handlers.
void RegisterWebTypes(TypeRegistry& types);

}  // namespace Tessel
