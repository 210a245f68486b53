// Every published member can be called rightly: each class that its arguments and results cross
// to scripts as (inside lists, optionals and callbacks too) is described, and published or shown
// as a published base. A type the binding cannot convert raises "is not described" only when a
// script calls the member, so the walk looks at every member of every class, called or not.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "engine/reflect/TypeRegistry.h"
#include "player/RegisterAllTypes.h"

using namespace Tessel;

namespace {

std::string Readable(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? name.get() : type.name();
}

/// Scripts see an object of the class as the class itself or as its nearest published base.
bool ScriptsCanHold(const ClassInfo& cls) {
    for (const ClassInfo* c = &cls; c; c = c->base())
        if (c->published()) return true;
    return false;
}

}  // namespace

TEST(LuaForms, EveryPublishedMemberArgumentAndResultHasALuaForm) {
    auto& types = TypeRegistry::Instance();
    Vesk::RegisterAllTypes(types);

    std::size_t members = 0, classes = 0;
    std::string faults;
    for (const auto& cls : types.classes()) {
        if (!cls->published()) continue;
        for (const MemberInfo& m : cls->members()) {
            if (!m.published) continue;
            ++members;
            const std::string where = cls->fullName() + "." + m.name;
            if (!m.classes) {
                faults += where + ": its types are not recorded\n";
                continue;
            }
            std::vector<std::type_index> used;
            m.classes(used);
            for (std::type_index type : used) {
                ++classes;
                const ClassInfo* found = types.Find(type);
                if (!found)
                    faults += where + ": the type " + Readable(type) + " is not described\n";
                else if (!ScriptsCanHold(*found))
                    faults += where + ": " + found->fullName() + " is neither published nor of a published base\n";
            }
        }
    }
    EXPECT_GT(members, 2000u);
    EXPECT_GT(classes, 500u);
    EXPECT_EQ(faults, "");
}
