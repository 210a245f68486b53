#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Console.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "support/Scratch.h"

/// The log file of a test case, in its scratch directory. Each test case is a process of its own,
/// so the logger starts there and writes there.
class LogFile {
public:
    LogFile() {
        Vesk::Plugins::PlatformPaths::SetPersistentDataPath(scratch.path().string());
        Tessel::Console::Instance().SetEcho(false);
        Vesk::Plugins::Base::BaseLogger::currentLogLevels = 63;
    }

    /// The lines written so far without their time stamps (from the level tag on); call-stack and
    /// empty lines left out.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "log")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                const auto tag = line.find(" [");
                if (tag != std::string::npos && line.find("]: ", tag) != std::string::npos)
                    lines.push_back(line.substr(tag));
            }
        }
        return lines;
    }

    VeskTest::Scratch scratch;
};
