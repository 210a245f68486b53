/*
 * Turns the fields of a form into a URL-encoded body and describes the class to the type registry.
 */
#include "engine/web/WebForm.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/web/Uri.h"

namespace Tessel {

std::string WebForm::Encode() const {
    std::string body;
    for (const auto& [name, value] : _fields) {
        // Every field adds at least its "=", so the body is empty only before the first one; an
        // empty name and value give "=".
        if (!body.empty()) body += '&';
        body += EscapeFormComponent(name);
        body += '=';
        body += EscapeFormComponent(value);
    }
    return body;
}

void DescribeWebForm(TypeRegistry& types) {
    using Text = void (WebForm::*)(std::string, std::string);
    using Number = void (WebForm::*)(std::string, std::int64_t);
    types.Class<WebForm>("Tessel.WebForm")
        .Constructor<>()
        .Method<static_cast<Number>(&WebForm::AddField)>("AddField")
        .Method<static_cast<Text>(&WebForm::AddField)>("AddField")
        .Method<&WebForm::Encode>("Encode");
}

}  // namespace Tessel
