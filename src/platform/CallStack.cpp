/*
 * Turns source places and stack frames into readable function names. CallerName works on the
 * signature text alone, while StackText walks the calling thread's stack with libbacktrace, whose
 * callbacks add to one Frames record. A frame is named from the debug information, else from the
 * symbol table, else by its address.
 */
#include "platform/CallStack.h"

#include <backtrace.h>
#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Vesk::Plugins::Base {

namespace {

backtrace_state* TraceState() {
    // One state serves the whole process, since libbacktrace has no call to free it; the 1 lets
    // several threads use it.
    static backtrace_state* s = backtrace_create_state(nullptr, 1, nullptr, nullptr);
    return s;
}

std::string Demangle(const char* name) {
    if (!name) return {};
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that is not mangled, such as a C function's, comes back unchanged.
    if (status != 0 || !plain) return name;
    std::string text = plain;
    // The demangler allocates its result with malloc, so it must be released with free.
    std::free(plain);
    return text;
}

// A failed lookup shows only as a missing name or line in the text.
void IgnoreTraceError(void*, const char*, int) {}

struct Frames {
    std::string text;
    std::string_view skipped;
    bool skipping = true;  // still in the innermost frames that are left out
};

void AppendSymbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
    if (symbol) *static_cast<std::string*>(data) = Demangle(symbol);
}

int AppendFrame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto& frames = *static_cast<Frames*>(data);
    if (pc == static_cast<std::uintptr_t>(-1)) return 0;
    std::string name;
    if (function) {
        name = Demangle(function);
    } else {
        backtrace_syminfo(TraceState(), pc, AppendSymbol, IgnoreTraceError, &name);
    }
    const bool own = name.find("Vesk::Plugins::Base::StackText") != std::string::npos;
    // The first frame that passes ends the skipping for good, so a matching frame further out is
    // kept. `skipped` must not be empty: every name contains the empty text, and nothing would be
    // left.
    if (frames.skipping && (own || name.empty() || name.find(frames.skipped) != std::string::npos)) return 0;
    frames.skipping = false;
    if (name.empty()) {
        char address[32];
        std::snprintf(address, sizeof address, "0x%zx", static_cast<std::size_t>(pc));
        name = address;
    }
    frames.text += name;
    if (file) frames.text += " (" + std::string(file) + ":" + std::to_string(line) + ")";
    frames.text += '\n';
    // Zero tells the library to go on to the next frame.
    return 0;
}

}  // namespace

std::string CallerName(const std::source_location& where) {
    const std::string_view signature = where.function_name();
    // The qualified name ends at the first '(' outside template arguments.
    int depth = 0;
    std::size_t end = std::string_view::npos;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const char c = signature[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0) {
            // Stopping here makes a lambda's "Foo::Bar()::<lambda()>" resolve to Foo.Bar.
            end = i;
            break;
        }
    }
    if (end == std::string_view::npos) end = signature.size();
    // Split the qualified name on "::" and blanks outside template arguments.
    std::vector<std::string_view> parts;
    depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = signature[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ' ') {
            parts.clear();  // what came before was the result type or a qualifier
            start = i + 1;
        } else if (depth == 0 && c == '{') {
            const std::size_t close = signature.find('}', i);  // "{anonymous}" names no class
            if (close == std::string_view::npos || close >= end) break;
            i = close;
            start = close + 1;
        } else if (depth == 0 && c == ':' && i + 1 < end && signature[i + 1] == ':') {
            // The test drops the empty piece after "{anonymous}", so "{anonymous}::Run" leaves
            // only "Run".
            if (i > start) parts.push_back(signature.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts.push_back(signature.substr(start, end - start));
    auto simple = [](std::string_view name) { return std::string(name.substr(0, name.find('<'))); };
    const std::string method = simple(parts.back());
    std::string owner;
    // A function in a named namespace also has two parts, so "A::Run" gives "A.Run"; the file stem
    // serves only when one part is left.
    if (parts.size() >= 2) {
        owner = simple(parts[parts.size() - 2]);
    } else {
        owner = std::filesystem::path(where.file_name()).stem().string();
    }
    return owner + "." + method;
}

std::string StackText(std::string_view skipped) {
    Frames frames;
    frames.skipped = skipped;
    backtrace_full(TraceState(), 0, AppendFrame, IgnoreTraceError, &frames);
    return frames.text;
}

}  // namespace Vesk::Plugins::Base
