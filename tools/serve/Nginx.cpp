#include "serve/Nginx.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Vesk::Serve {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Answered by nginx itself, never from the served tree or the upstream.
constexpr const char* MarkerPath = "/.front-started";

/// A port that nothing listened on a moment ago.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("no socket for a free port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}

/// Whether the server on `port` answers `path` with `marker`: the one we started, not another
/// program that took the port first.
bool ServesMarker(int port, const std::string& path, const std::string& marker) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            for (ssize_t n; answer.size() < 65536 && (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
                answer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const auto body = answer.find("\r\n\r\n");
    return answer.starts_with("HTTP/1.1 200") && body != std::string::npos && answer.substr(body + 4) == marker;
}

/// The program by name on the search path, or in the folder where Debian installs servers.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* searched = std::getenv("PATH");
    std::string path = searched ? searched : "";
    path += ":/usr/sbin:/usr/local/sbin";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    throw std::runtime_error(name + " is not installed");
}

}  // namespace

Nginx::Nginx(Options options) : _options(std::move(options)) {}

Nginx::~Nginx() {
    Stop();
}

std::string Nginx::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

std::string Nginx::AccessLog() const {
    return ReadText(_options.work / "access.log");
}

void Nginx::Start() {
    Stop();
    fs::create_directories(_options.work);
    _options.work = fs::canonical(_options.work);
    if (!_options.root.empty()) _options.root = fs::absolute(_options.root);
    std::string why;
    // Another program may take the free port before nginx binds it: then try another.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (TryStart(FreePort(), why)) return;
    throw std::runtime_error("nginx does not start: " + why);
}

bool Nginx::TryStart(int port, std::string& why) {
    const fs::path& work = _options.work;
    std::ostringstream conf;
    conf << "daemon off;\n"
         << "worker_processes 1;\n"
         << "pid " << (work / "nginx.pid").string() << ";\n"
         << "error_log " << (work / "error.log").string() << " warn;\n";
    // Started by root, the workers would take the user named here, or an unprivileged default
    // that cannot read a private work folder; the master of any other user keeps its own.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwuid(::geteuid());
        const group* group = ::getgrgid(::getegid());
        if (user && group) conf << "user " << user->pw_name << " " << group->gr_name << ";\n";
    }
    conf << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  types { } default_type application/octet-stream;\n"
         << "  log_format front '$uri $status $sent_http_content_encoding';\n"
         << "  access_log " << (work / "access.log").string() << " front;\n";
    for (const char* temporary : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf << "  " << temporary << "_temp_path " << (work / "temp" / temporary).string() << ";\n";
    // A text of this start alone, for telling our nginx from another program on the port.
    const std::string marker = "started " + std::to_string(::getpid()) + " " + std::to_string(port) + " " +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    conf << "  keepalive_timeout 30;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port << ";\n"
         << "    location = " << MarkerPath << " {\n"
         << "      access_log off;\n"
         << "      default_type text/plain;\n"
         << "      return 200 \"" << marker << "\";\n"
         << "    }\n"
         << "    location /moved/ { rewrite ^/moved/(.*)$ /$1 redirect; }\n";
    if (_options.upstream.empty()) {
        conf << "    root " << _options.root.string() << ";\n"
             << "    gzip_static always;\n";
    } else {
        // Nothing held back or retried, so that a stall, a cut or a reset upstream is one here too.
        conf << "    location / {\n"
             << "      proxy_pass " << _options.upstream << ";\n"
             << "      proxy_http_version 1.1;\n"
             << "      proxy_buffering off;\n"
             << "      proxy_request_buffering off;\n"
             << "      proxy_next_upstream off;\n"
             << "      proxy_read_timeout 120s;\n"
             << "    }\n"
             << "    gzip on;\n"
             << "    gzip_proxied any;\n"
             << "    gzip_types *;\n"
             << "    gzip_min_length 1;\n";
    }
    conf << "  }\n"
         << "}\n";
    fs::create_directories(work / "temp");
    const fs::path confPath = work / "nginx.conf";
    {
        std::ofstream out(confPath, std::ios::trunc);
        out << conf.str();
        if (!out) throw std::runtime_error("cannot write " + confPath.string());
    }
    fs::remove(work / "error.log");

    std::vector<std::string> args = {
        FindProgram(_options.program), "-p", work.string() + "/", "-c", confPath.string(), "-e",
        (work / "error.log").string()};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string output = (work / "output.log").string();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start nginx");
    if (pid == 0) {
        // Ended with the thread that started it, whatever becomes of that.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            why = ReadText(work / "error.log") + ReadText(output);
            return false;
        }
        // Another program that took the port answers otherwise, and nginx soon ends for want of it.
        if (ServesMarker(port, MarkerPath, marker)) {
            _pid = pid;
            _port = port;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    why = "no answer within 20 s: " + ReadText(work / "error.log");
    return false;
}

void Nginx::Stop() {
    if (_pid <= 0) return;
    // The fast shutdown: the master ends its workers, then itself.
    ::kill(_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _pid = -1;
}

void Nginx::CompressTree(const fs::path& root) {
    std::vector<fs::path> files, stale;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) (entry.path().extension() == ".gz" ? stale : files).push_back(entry.path());
    for (const auto& file : stale) fs::remove(file);
    for (const auto& file : files) {
        const std::string bytes = ReadText(file);
        const std::string target = file.string() + ".gz";
        gzFile out = ::gzopen(target.c_str(), "wb9");
        if (!out) throw std::runtime_error("cannot write " + target);
        const bool ok = bytes.empty() || ::gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())) > 0;
        if (::gzclose(out) != Z_OK || !ok) throw std::runtime_error("cannot write " + target);
    }
}

}  // namespace Vesk::Serve
