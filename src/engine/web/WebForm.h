#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessel {

class TypeRegistry;

/// The fields of a form POST, in the order they were added; a name may come more than once. Sent
/// URL-encoded in UTF-8 as application/x-www-form-urlencoded.
class WebForm : public std::enable_shared_from_this<WebForm> {
public:
    using Field = std::pair<std::string, std::string>;

    void AddField(std::string name, std::string value) { _fields.emplace_back(std::move(name), std::move(value)); }
    void AddField(std::string name, std::int64_t value) { AddField(std::move(name), std::to_string(value)); }

    const std::vector<Field>& fields() const { return _fields; }
    /// "name=value&name=value", each part escaped as a form component.
    std::string Encode() const;

    static constexpr const char* ContentType = "application/x-www-form-urlencoded";

private:
    std::vector<Field> _fields;
};

void DescribeWebForm(TypeRegistry& types);

}  // namespace Tessel
