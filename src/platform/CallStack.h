#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace Vesk::Plugins::Base {

/// "Class.Method" of the function at a place in the source, from its signature ("void
/// Game::Foo<int>::Load(int) const" gives "Foo.Load"). A free function takes the stem of its
/// file in place of a class; a lambda names the function it is written in.
std::string CallerName(const std::source_location& where);

/// The calling thread's stack, one line per frame ("function (file:line)" where known), from the
/// first frame out that is not one of the innermost frames whose function name contains `skipped`.
/// The first call in a process reads the debug information and is slow; any thread.
std::string StackText(std::string_view skipped);

}  // namespace Vesk::Plugins::Base
