// Downloading one large file with the threaded downloader, against libcurl writing the same body
// to a file and hashing it, and the memory the downloader needs meanwhile. The server runs in a
// child process, so that its copy of the body counts in neither figure.

#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/BaseLogger.h"
#include "platform/MD5Hash.h"
#include "serve/StandInServer.h"
#include "support/Figures.h"
#include "update/SWDownloadFile.h"

using namespace Vesk::VeskEngine::Base;
using Vesk::Plugins::Utils::MD5Hash;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t FileSize = std::size_t{256} << 20;
constexpr int Rounds = 3;

const fs::path& WorkDir() {
    static const fs::path dir = fs::temp_directory_path() / ("vesk-bench-download-" + std::to_string(::getpid()));
    return dir;
}

/// The served file and its digest.
const std::string& BodyDigest() {
    static const std::string digest = [] {
        fs::create_directories(WorkDir() / "srv");
        std::ofstream out(WorkDir() / "srv/big.bin", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (std::size_t at = 0; at < FileSize; at += block.size()) {
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((at + i) * 131 >> 7);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        out.close();
        std::ifstream in(WorkDir() / "srv/big.bin", std::ios::binary);
        return MD5Hash::Get(in);
    }();
    return digest;
}

/// The stand-in server in a child process of ours, ended by its id.
class ServerProcess {
public:
    ServerProcess() {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        _pid = ::fork();
        if (_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the benchmark
            ::close(fds[0]);
            Vesk::Serve::StandInServer server({.root = (WorkDir() / "srv").string()});
            const int port = server.Start();
            if (::write(fds[1], &port, sizeof port) != sizeof port) std::_Exit(1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        if (::read(fds[0], &_port, sizeof _port) != sizeof _port) std::abort();
        ::close(fds[0]);
    }
    ~ServerProcess() {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/big.bin"; }

private:
    pid_t _pid = -1;
    int _port = 0;
};

ServerProcess& Server() {
    BodyDigest();  // the file is there before the server starts
    static ServerProcess server;
    return server;
}

/// Our download, polled as an owner's frames would poll it; seconds of wall time.
double Ours() {
    const std::string url = Server().Url();
    const std::string target = (WorkDir() / "ours.bin").string();
    auto download = std::make_shared<SWDownloadFile>(url, BodyDigest(), target);
    std::int32_t result = 99;
    const auto start = Clock::now();
    download->Start([&](std::int32_t r, const std::string&) { result = r; });
    while (result == 99) {
        download->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != SWDownloadFile::SWDF_SUCCESS || fs::file_size(target) != FileSize) std::abort();
    fs::remove(target);
    return seconds;
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

/// libcurl straight into a file, then an MD5 of the file.
double Plain() {
    const std::string url = Server().Url();
    const std::string target = (WorkDir() / "plain.bin").string();
    const auto start = Clock::now();
    std::FILE* file = std::fopen(target.c_str(), "wb");
    if (!file) std::abort();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::fclose(file);
    std::ifstream in(target, std::ios::binary);
    const bool same = MD5Hash::Get(in) == BodyDigest();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != CURLE_OK || !same) std::abort();
    fs::remove(target);
    return seconds;
}

double Ratio() {
    double ours = 1e300, plain = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        plain = std::min(plain, Plain());
        ours = std::min(ours, Ours());
    }
    return ours / plain;
}

/// A line of /proc/self/status in KB.
long StatusKB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

/// Growth of the peak resident memory over one download, in MB.
double MemoryGrowth() {
    BodyDigest();
    Server();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    const long before = StatusKB("VmRSS:");
    Ours();
    return static_cast<double>(StatusKB("VmHWM:") - before) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    VeskBench::Figure("update.memory", 16, MemoryGrowth);  // MB
    VeskBench::Figure("update.download", 1.3, Ratio);
    const int status = VeskBench::Main(argc, argv);
    fs::remove_all(WorkDir());
    return status;
}
