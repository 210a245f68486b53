/*
 * Serves files over HTTP and spoils chosen answers on request, while recording what clients post.
 * Routes set up in the constructor hand GET requests to ServeFile, which takes the path's fault,
 * loads the whole file and sends it in pieces through a provider that can stall, cut or reset
 * midway. POST requests are stored as reports or as plain posts. Handlers run on the library's
 * worker threads and share one State, whose lock guards the faults, counts and records. Start
 * binds the port before the listener thread runs, and Stop wakes paused transfers before it joins
 * that thread.
 */
#include "serve/StandInServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Vesk::Serve {

namespace fs = std::filesystem;

namespace {

// Gives -1 for anything but a hex digit, which is how DecodeComponent tells an escape from a plain
// percent sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form escapes in one pass: "a%20b+c" becomes "a b c". A percent sign without two hex
// digits after it is kept as it stands, so "100%" and "%zz" come out unchanged.
std::string DecodeComponent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // For "%41" this is 4 * 16 + 1 = 65, the letter A. The two digits are skipped here and
            // the loop steps over the percent sign.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

/// The file under `root` that a request path names, or none when it names none or climbs out.
std::optional<fs::path> FileUnder(const fs::path& root, std::string_view path) {
    // Dropping the root part keeps an absolute path from replacing `root` in the join below.
    // Normalising folds inner steps first, so "a/../b" is "b", while "a/../../b" becomes "../b"
    // and is refused by its first element.
    fs::path relative = fs::path(std::string(path)).relative_path().lexically_normal();
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    fs::path full = root / relative;
    // With an error code, a path that cannot be examined counts as no file instead of raising an
    // exception.
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    return full;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

/// The socket of the connection a request came on: the one whose peer is the request's address.
int SocketOf(const httplib::Request& request, int localPort) {
    // Looks through the process's descriptors by number. Those that are not connected IPv4 sockets
    // fail the first test and are passed over.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in peer{}, local{};
        socklen_t peerLength = sizeof peer, localLength = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 || peer.sin_family != AF_INET)
            continue;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) continue;
        // Both ports must match, since the process may hold other connections whose peer happens
        // to use the same port number. With the server on 8080 and a client on 50000, the wanted
        // socket has peer 50000 and local 8080.
        if (ntohs(peer.sin_port) == request.remote_port && ntohs(local.sin_port) == localPort) return fd;
    }
    return -1;
}

/// Resets the connection now: the socket closes with no lingering (the peer gets a reset), and an
/// unconnected socket takes over its number, so that the server's own close later finds a socket.
void ResetConnection(int fd) {
    // SocketOf gives -1 when it finds no match, and then nothing is reset.
    if (fd < 0) return;
    // Lingering switched on with a time of zero makes the close drop unsent data and send a reset
    // instead of the normal ending.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    int standIn = socket(AF_INET, SOCK_STREAM, 0);
    if (standIn < 0) return;
    // Closes the connection and refills its number in one step. A plain close would free the
    // number for another thread's new connection, which the library's later close would then hit.
    dup2(standIn, fd);
    close(standIn);
}

}  // namespace

// Splits before decoding, so an escaped "&" or "=" stays inside its field. "a=1&&b=x%26y&c" gives
// (a, 1), (b, x&y) and (c, empty): empty parts are skipped, a name without "=" gets an empty
// value, and repeated names are all kept.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    while (!body.empty()) {
        auto amp = body.find('&');
        std::string_view part = body.substr(0, amp);
        // The last part must empty the body explicitly: npos + 1 wraps to 0, which would take the
        // same body again without end.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (part.empty()) continue;
        // Only the first "=" separates, so "a=b=c" has the value "b=c".
        auto eq = part.find('=');
        fields.emplace_back(DecodeComponent(part.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : DecodeComponent(part.substr(eq + 1)));
    }
    return fields;
}

// What the handlers and the public methods share. `lock` guards the members declared after it,
// from `wake`'s condition `stopping` to `onReport`; the options are set before any handler exists.
struct StandInServer::State {
    Options options;
    httplib::Server server;
    std::thread listener;
    int port = 0;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, Fault> faults;
    std::map<std::string, int> counts;
    std::vector<Report> reports;
    std::map<std::string, std::string> answers;
    std::vector<Posted> posts;
    std::function<void(const Report&)> onReport;

    /// Waits `ms` milliseconds (0: until the server stops); false when the server is stopping.
    bool Pause(int ms) {
        // The wait gives the lock up, so other requests go on during a pause. The condition is
        // tested first, so a pause begun after the stop returns at once.
        std::unique_lock guard(lock);
        if (ms <= 0) {
            wake.wait(guard, [&] { return stopping; });
        } else {
            wake.wait_for(guard, std::chrono::milliseconds(ms), [&] { return stopping; });
        }
        return !stopping;
    }

    // Counts the request and hands out a copy of the path's fault, so later changes do not touch
    // an answer under way. With `times` 2, two requests get the fault and the third gets none; a
    // negative `times` is never used up.
    std::optional<Fault> TakeFault(const std::string& path) {
        std::lock_guard guard(lock);
        ++counts[path];
        auto it = faults.find(path);
        if (it == faults.end() || it->second.times == 0) return std::nullopt;
        if (it->second.times > 0) --it->second.times;
        return it->second;
    }

    void ServeFile(const httplib::Request& request, httplib::Response& response, const fs::path& root,
                   std::string_view path) {
        // Looked up by the full request path, such as "/heads/a.png", not by the part below the
        // root. It comes before the file lookup, so requests for absent files are counted and can
        // have faults too.
        Fault fault = TakeFault(request.path).value_or(Fault{});
        switch (fault.kind) {
            case Fault::Kind::Status:
                response.status = fault.status;
                response.set_content("fault", "text/plain");
                return;
            case Fault::Kind::Redirect:
                response.status = 302;
                response.set_header("Location", fault.location);
                return;
            case Fault::Kind::Stall:
                // A stall before the answer holds this worker here. When it runs out the file is
                // served normally; when the server stops the handler gives up.
                if (fault.after < 0 && !Pause(fault.milliseconds)) return;
                break;
            case Fault::Kind::Reset:
                if (fault.after < 0) return ResetConnection(SocketOf(request, port));
                break;
            default:
                break;
        }
        auto file = FileUnder(root, path);
        auto content = file ? ReadFile(*file) : std::nullopt;
        if (!content) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        if (fault.kind == Fault::Kind::WrongBytes)
            for (char& c : *content) c = static_cast<char>(~c);
        // The provider runs after this method has returned, so the body is shared with it instead
        // of living on this stack.
        auto body = std::make_shared<std::string>(std::move(*content));
        const std::string type = "application/octet-stream";
        // The library never asks a provider of no bytes for them, and the answer would stay open.
        if (body->empty() && !fault.chunked) return response.set_content(std::string(), type);
        // Writes from `offset` on, piece by piece, until the fault's point is reached.
        auto stalled = std::make_shared<bool>(false);
        // Sends one piece per call, from `offset`, and returns false to make the library drop the
        // connection. The `stalled` flag is shared because the function is copied into the
        // provider and must remember the stall between calls.
        auto write = [this, body, fault, stalled, &request](std::size_t offset, httplib::DataSink& sink) -> bool {
            auto limit = fault.after < 0 ? 0 : static_cast<std::size_t>(fault.after);
            bool faulty = (fault.kind == Fault::Kind::Stall && !*stalled) || fault.kind == Fault::Kind::Cut ||
                          fault.kind == Fault::Kind::Reset;
            if (faulty && offset >= limit) {
                // Reached only after the bytes before the limit were sent, so the client has the
                // headers and exactly `after` bytes. A limit beyond the body's end is never
                // reached, and the body arrives whole.
                if (fault.kind == Fault::Kind::Cut) return false;
                if (fault.kind == Fault::Kind::Reset) {
                    ResetConnection(SocketOf(request, port));
                    return false;
                }
            }
            // A piece size of 0 counts as 1, so each call moves forward.
            std::size_t end = std::min(body->size(), offset + std::max<std::size_t>(1, fault.piece));
            // Shortens the piece to end exactly at the limit. With a limit of 20000 and pieces of
            // 16384, the writes end at 16384 and then 20000.
            if (faulty && offset < limit) end = std::min(end, limit);
            // The gap is tested for being above 0 because Pause takes 0 as waiting until the
            // server stops.
            if (offset > 0 && fault.pieceGapMs > 0 && !Pause(fault.pieceGapMs)) return false;
            if (end > offset && !sink.write(body->data() + offset, end - offset)) return false;
            if (fault.kind == Fault::Kind::Stall && !*stalled && end == limit && limit < body->size()) {
                if (!Pause(fault.milliseconds)) return false;
                *stalled = true;  // once the stall is over, the rest follows
            }
            // A chunked answer has no declared length, so its end must be signalled; otherwise the
            // library stops at the length it was given.
            if (end >= body->size() && fault.chunked) sink.done();
            return true;
        };
        if (fault.chunked) {
            response.set_chunked_content_provider(type, [write, body](std::size_t offset, httplib::DataSink& sink) {
                // An empty chunked body ends here at once, before the fault is looked at.
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return write(offset, sink);
            });
        } else {
            response.set_content_provider(
                body->size(), type,
                [write](std::size_t offset, std::size_t, httplib::DataSink& sink) { return write(offset, sink); });
        }
    }
};

StandInServer::StandInServer(Options options) : _state(std::make_unique<State>()) {
    // Must come before the options are moved into the state, as it reads `root` from them.
    if (options.heads.empty()) options.heads = (fs::path(options.root) / "heads").string();
    _state->options = std::move(options);
    State& s = *_state;
    // A paused transfer keeps its worker for the whole pause, so several workers are needed for
    // other requests to be answered meanwhile.
    s.server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    s.server.set_keep_alive_timeout(1);
    // Registered before the general pattern, which also matches these paths; the library takes the
    // first match.
    s.server.Get("/heads/(.*)", [&s](const httplib::Request& request, httplib::Response& response) {
        s.ServeFile(request, response, s.options.heads, request.matches[1].str());
    });
    s.server.Get("/(.*)", [&s](const httplib::Request& request, httplib::Response& response) {
        s.ServeFile(request, response, s.options.root, request.matches[1].str());
    });
    s.server.Post("/api/apm/(.*)", [&s](const httplib::Request& request, httplib::Response& response) {
        Report report{request.path, DecodeForm(request.body)};
        std::function<void(const Report&)> listener;
        {
            std::lock_guard guard(s.lock);
            ++s.counts[request.path];
            s.reports.push_back(report);
            // The listener is copied under the lock but called outside it, so it may call this
            // server's methods, which take the same lock.
            listener = s.onReport;
        }
        if (listener) listener(report);
        response.set_content("ok", "text/plain");
    });
    // Takes the posts that the report route above did not match. Each is recorded, whether or not
    // an answer is set for its path.
    s.server.Post("/(.*)", [&s](const httplib::Request& request, httplib::Response& response) {
        Posted posted{request.path, {request.headers.begin(), request.headers.end()}, request.body};
        std::lock_guard guard(s.lock);
        ++s.counts[request.path];
        s.posts.push_back(std::move(posted));
        if (auto it = s.answers.find(request.path); it != s.answers.end()) {
            response.set_content(it->second, "text/xml");
        } else {
            response.status = 404;
            response.set_content("not found", "text/plain");
        }
    });
}

StandInServer::~StandInServer() {
    Stop();
}

// Calling it again while the listener thread exists changes nothing and gives the same port.
int StandInServer::Start() {
    State& s = *_state;
    if (s.listener.joinable()) return s.port;
    std::signal(SIGPIPE, SIG_IGN);  // a client that goes away must not end the server
    // Both ways of binding give -1 on failure, which the check below turns into the exception.
    s.port = s.options.port == 0 ? s.server.bind_to_any_port(s.options.host)
                                 : (s.server.bind_to_port(s.options.host, s.options.port) ? s.options.port : -1);
    if (s.port <= 0)
        throw std::runtime_error("cannot listen on " + s.options.host + ":" + std::to_string(s.options.port));
    s.listener = std::thread([&s] { s.server.listen_after_bind(); });
    // A stop that came before the listener runs would be lost, and Stop would wait for it forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s.server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return s.port;
}

// The flag is set under the lock so that a transfer just entering its wait cannot miss the
// wake-up. Paused transfers must be released before the join, since the listener waits for its
// workers to finish. A second call is harmless, and the destructor relies on that.
void StandInServer::Stop() {
    State& s = *_state;
    {
        std::lock_guard guard(s.lock);
        s.stopping = true;
    }
    s.wake.notify_all();
    s.server.stop();
    if (s.listener.joinable()) s.listener.join();
}

int StandInServer::port() const {
    return _state->port;
}

// The path needs its own leading slash, and the port is known only after Start.
std::string StandInServer::Url(std::string_view path) const {
    return "http://" + _state->options.host + ":" + std::to_string(_state->port) + std::string(path);
}

// Replaces any earlier fault of the path, along with its remaining `times`.
void StandInServer::SetFault(const std::string& path, Fault fault) {
    std::lock_guard guard(_state->lock);
    _state->faults[path] = std::move(fault);
}

void StandInServer::ClearFaults() {
    std::lock_guard guard(_state->lock);
    _state->faults.clear();
}

// Counts GET and POST requests together and gives 0 for an unknown path without adding an entry.
int StandInServer::RequestCount(const std::string& path) const {
    std::lock_guard guard(_state->lock);
    auto it = _state->counts.find(path);
    return it == _state->counts.end() ? 0 : it->second;
}

std::vector<Report> StandInServer::Reports() const {
    std::lock_guard guard(_state->lock);
    return _state->reports;
}

void StandInServer::AnswerPosts(const std::string& path, std::string answer) {
    std::lock_guard guard(_state->lock);
    _state->answers[path] = std::move(answer);
}

std::vector<Posted> StandInServer::Posts() const {
    std::lock_guard guard(_state->lock);
    return _state->posts;
}

// An empty function turns the calls off. A handler that has already copied the former listener may
// still call it after this returns.
void StandInServer::OnReport(std::function<void(const Report&)> listener) {
    std::lock_guard guard(_state->lock);
    _state->onReport = std::move(listener);
}

}  // namespace Vesk::Serve
