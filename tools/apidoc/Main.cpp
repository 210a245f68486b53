// vesk-apidoc: writes the reference of everything scripts can reach, made from the type registry
// that the binding itself is made from, so the page cannot drift from the code.
//
//     vesk-apidoc OUT.md            write the reference
//     vesk-apidoc --check FILE.md   exit 1 when FILE.md is not what would be written

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "player/RegisterAllTypes.h"

namespace {

using Tessel::ClassInfo;
using Tessel::ClassKind;
using Tessel::MemberInfo;
using Tessel::MemberKind;

// A class with constants is called an enumeration whatever its kind, because that test comes
// before the switch. The empty string at the end is reached only by a kind outside the four cases.
std::string KindText(const ClassInfo& cls) {
    if (!cls.constants.empty()) return "enumeration";
    switch (cls.kind()) {
        case ClassKind::Engine:
            return "engine object";
        case ClassKind::Shared:
            return "object";
        case ClassKind::Value:
            return "value";
        case ClassKind::Static:
            return "library";
    }
    return "";
}

// Properties and fields read alike to a script, so they share a text. What separates them is
// whether the member has a setter: a Field without one gives "read-only property", a StaticField
// with one gives "class property".
std::string MemberKindText(const MemberInfo& m) {
    switch (m.kind) {
        case MemberKind::Method:
            return "method";
        case MemberKind::Function:
            return "function";
        case MemberKind::Constructor:
            return "constructor";
        case MemberKind::Property:
        case MemberKind::Field:
            return m.set ? "property" : "read-only property";
        case MemberKind::StaticProperty:
        case MemberKind::StaticField:
            return m.set ? "class property" : "read-only class property";
    }
    return "";
}

/// How a script writes the member: `obj:M(...)`, `Class.F(...)`, `Class(...)`, `obj.p`, `Class.p`.
std::string Usage(const ClassInfo& cls, const MemberInfo& m) {
    // The signature is an optional callable, so it is tested before the call; a member without one
    // is written with its name alone, or with nothing after the colon if it is a property.
    std::string form = m.signature ? m.signature() : "";
    switch (m.kind) {
        case MemberKind::Method:
            return ":" + m.name + form;
        case MemberKind::Function:
            return "." + m.name + form;
        case MemberKind::Constructor:
            return cls.name() + form;
        // Covers the four property and field kinds, where the signature text stands after the
        // colon instead of directly behind the name.
        default:
            return "." + m.name + ": " + form;
    }
}

// Puts a backslash before each pipe, since a bare one would end the table cell even inside
// backticks: `a|b` becomes `a\|b`. Other characters pass through unchanged.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string Reference() {
    auto& types = Tessel::TypeRegistry::Instance();
    // Registration has to come before the registry is read below, or the page would list no
    // classes from it.
    Vesk::RegisterAllTypes(types);

    // These pointers are borrowed from the registry's own smart pointers, so they may not outlive
    // its entries.
    std::vector<const ClassInfo*> classes;
    for (const auto& cls : types.classes())
        if (cls->published()) classes.push_back(cls.get());
    // Sorting by full name keeps the page independent of registration order, which matters because
    // the check compares the whole text.
    std::sort(classes.begin(), classes.end(),
              [](const ClassInfo* a, const ClassInfo* b) { return a->fullName() < b->fullName(); });

    std::ostringstream out;
    out << "# The scripting interface\n\n"
           "Every class, member and constant that Lua scripts can reach, written by `vesk-apidoc` from the\n"
           "descriptions the binding is made from (a test fails when this page is not current). Types: `integer`,\n"
           "`number`, `string` (also bytes), `boolean`, `function`, `table`, `any`, `nil`; `T?` may be nil, `{T}` is "
           "a\n"
           "list from 1, `...` any further arguments; a class name is an object of that class or one derived from it.\n"
           "Methods are called with `:`, functions and constructors with `.` or on the class; outputs follow the "
           "result.\n\n";
    out << classes.size() << " classes.\n";
    for (const ClassInfo* cls : classes) {
        out << "\n## " << cls->fullName() << "\n\n" << KindText(*cls);
        // The base is named only when it is published itself, so the page does not point to a
        // class that has no section.
        if (cls->base() && cls->base()->published()) out << ", derived from `" << cls->base()->fullName() << "`";
        out << "\n";
        if (!cls->constants.empty()) {
            out << "\n";
            for (const auto& [name, value] : cls->constants) out << "- `" << name << "` = " << value << "\n";
        }
        // Set by the first published member, which also writes the table's head; a class without
        // published members gets no empty table.
        bool any = false;
        for (const MemberInfo& m : cls->members()) {
            if (!m.published) continue;
            if (!any) out << "\n| member | kind |\n|---|---|\n";
            any = true;
            out << "| `" << Escape(Usage(*cls, m)) << "` | " << MemberKindText(m) << " |\n";
        }
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool check = !args.empty() && args[0] == "--check";
    if (check) args.erase(args.begin());
    // With `--check` alone the list is empty by now, and the size test stops before args[0] is
    // touched. Refusing a leading dash keeps a mistyped option from being taken as the name of a
    // file to write.
    if (args.size() != 1 || args[0].starts_with("-")) {
        std::cerr << "usage: vesk-apidoc OUT.md | vesk-apidoc --check FILE.md\n";
        return 2;
    }
    const std::string text = Reference();
    if (check) {
        // Binary mode, here and for the output, keeps line ends untranslated, so the comparison is
        // byte for byte.
        std::ifstream in(args[0], std::ios::binary);
        std::stringstream current;
        current << in.rdbuf();
        // A file that cannot be opened leaves the stream failed and so counts as not current, with
        // exit status 1.
        if (in && current.str() == text) return 0;
        std::cerr << args[0] << " is not the current reference of the scripting interface; write it again with "
                  << "vesk-apidoc " << args[0] << "\n";
        return 1;
    }
    std::ofstream file(args[0], std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a write that fails only then is still seen by the test below,
    // as is a failed open.
    file.close();
    if (!file) {
        std::cerr << "cannot write " << args[0] << "\n";
        return 1;
    }
    return 0;
}
