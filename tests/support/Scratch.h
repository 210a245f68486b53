#pragma once

#include <filesystem>
#include <string>

namespace VeskTest {

/// A fresh, empty directory for the running test case, removed when it goes out of scope. Lives
/// under the build's scratch folder so that a failed test leaves nothing in the source tree.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return (_path / relative).string(); }

    void Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path _path;
};

}  // namespace VeskTest
