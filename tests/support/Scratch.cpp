/*
 * Gives a test its own directory, named after the test and the process, and reads and writes files
 * below it.
 */
#include "support/Scratch.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace VeskTest {

Scratch::Scratch() {
    const char* base = std::getenv("VESK_TEST_SCRATCH");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path() / "vesk-test";
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // The process id keeps a test apart from its own rerun in a child process.
    _path = root / (name + "." + std::to_string(::getpid()));
    // Process ids recur, so a killed run may have left this directory behind.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

Scratch::~Scratch() {
    // The overload with an error code does not throw on a failed removal, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void Scratch::Write(const std::string& relative, const std::string& content) const {
    auto full = _path / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
}

std::string Scratch::Read(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(_path / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace VeskTest
