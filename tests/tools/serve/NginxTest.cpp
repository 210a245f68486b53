/*
 * Checks that Nginx moves to another port when its first choice is taken between choosing and
 * starting. A shell script stands in for the nginx program, and it and a second thread signal each
 * other through two files, "port" and "taken", to make that race happen every time. Both servers
 * are then asked for the same path, and their different bodies show which one answers.
 */
#include "serve/Nginx.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "serve/StandInServer.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

/// The body of GET `path` on a loopback port, or "" when nothing answers it with 200.
std::string Get(int port, const std::string& path) {
    // A refused connection leaves `answer` empty, which falls through to the "" result.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 without keep-alive makes the server close the connection after its answer, and
        // that close ends the read loop below.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char chunk[4096];
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto body = answer.find("\r\n\r\n");
    return answer.starts_with("HTTP/1.1 200") && body != std::string::npos ? answer.substr(body + 4) : "";
}

}  // namespace

TEST(Nginx, APortThatAnotherServerTookFirstIsLeftForAnother) {
    VeskTest::Scratch scratch;
    scratch.Write("front/file.txt", "from the front");
    scratch.Write("other/file.txt", "from another server");
    // Runs nginx, but first lets another server take the port chosen for the first start.
    scratch.Write("nginx",
                  "#!/bin/sh\n"
                  "dir=" +
                      scratch.path().string() +
                      "\n"
                      "if [ ! -e \"$dir/port\" ]; then\n"
                      "  sed -n 's/^ *listen 127\\.0\\.0\\.1:\\([0-9]*\\);$/\\1/p' \"$4\" >\"$dir/port.new\"\n"
                      "  mv \"$dir/port.new\" \"$dir/port\"\n"
                      "  while [ ! -e \"$dir/taken\" ]; do sleep 0.01; done\n"
                      "fi\n"
                      "PATH=\"$PATH:/usr/sbin:/usr/local/sbin\" exec nginx \"$@\"\n");
    // The script must be executable to be started as the program. It takes the port from the
    // configuration file in its fourth argument and publishes it by renaming, so the thread can't
    // read a half-written file. Once "port" exists, later starts skip the wait. `exec` lets nginx
    // take over the script's process.
    fs::permissions(scratch.path() / "nginx", fs::perms::owner_all);
    // Written by the thread and read here after the join, so it needs no lock.
    std::unique_ptr<Vesk::Serve::StandInServer> other;
    std::thread taker([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(scratch.path() / "port") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // No port in time: `other` stays null and the assertion after the join reports it.
        if (!fs::exists(scratch.path() / "port")) return;
        other = std::make_unique<Vesk::Serve::StandInServer>(
            Vesk::Serve::StandInServer::Options{.root = scratch / "other", .port = std::stoi(scratch.Read("port"))});
        // "taken" is written after this server holds the port, so the waiting script can't let
        // nginx start too early.
        other->Start();
        scratch.Write("taken", "");
    });
    Vesk::Serve::Nginx nginx({.root = scratch / "front", .work = scratch / "work", .program = scratch / "nginx"});
    nginx.Start();
    // Joined before the first assertion that can leave the test, as destroying a joinable thread
    // ends the process.
    taker.join();
    ASSERT_TRUE(other);
    EXPECT_EQ(Get(other->port(), "/file.txt"), "from another server");
    EXPECT_NE(nginx.port(), other->port());
    EXPECT_EQ(Get(nginx.port(), "/file.txt"), "from the front");
}
