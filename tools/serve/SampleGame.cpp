#include "serve/SampleGame.h"

#include <optional>
#include <string_view>

namespace Vesk::Serve {

namespace {

using Tessel::Bytes;

// The protocol buffer wire format, as much of it as the sample's messages use.
void Varint(Bytes& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}
void Field(Bytes& out, std::uint32_t number, std::uint64_t v) {
    if (v == 0) return;  // proto3 leaves defaults out
    Varint(out, std::uint64_t{number} << 3);
    Varint(out, v);
}
void Field(Bytes& out, std::uint32_t number, std::string_view text) {
    if (text.empty()) return;
    Varint(out, (std::uint64_t{number} << 3) | 2);
    Varint(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}
void Field(Bytes& out, std::uint32_t number, const Bytes& message) {
    Varint(out, (std::uint64_t{number} << 3) | 2);
    Varint(out, message.size());
    out.insert(out.end(), message.begin(), message.end());
}

/// Reads the text fields of a message and skips the others; nullopt when the bytes are no message.
std::optional<std::map<std::uint32_t, std::string>> TextFields(Tessel::ByteSpan bytes) {
    std::map<std::uint32_t, std::string> texts;
    std::size_t at = 0;
    auto varint = [&]() -> std::optional<std::uint64_t> {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return std::nullopt;
            const std::uint8_t b = bytes[at++];
            v |= std::uint64_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) return v;
        }
        return std::nullopt;
    };
    while (at < bytes.size()) {
        const auto key = varint();
        if (!key || (*key >> 3) == 0) return std::nullopt;
        switch (*key & 7) {
            case 0:
                if (!varint()) return std::nullopt;
                break;
            case 1:
            case 5: {
                const std::size_t width = (*key & 7) == 1 ? 8 : 4;
                if (bytes.size() - at < width) return std::nullopt;
                at += width;
                break;
            }
            case 2: {
                const auto length = varint();
                if (!length || *length > bytes.size() - at) return std::nullopt;
                const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
                texts[static_cast<std::uint32_t>(*key >> 3)].assign(from, from + static_cast<std::ptrdiff_t>(*length));
                at += *length;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return texts;
}

Bytes ChatLine(std::string_view speaker, std::string_view text, std::string_view head) {
    Bytes line;
    Field(line, 1, speaker);
    Field(line, 2, text);
    Field(line, 3, head);
    return line;
}

// The guide's answers, in turn: the chat's markup with a colour, a face and a link each.
constexpr std::string_view kGuideLines[] = {
    "Welcome! #101 Meet me #L=walk:Meadow:14,1.5,14#non the terrace#n",
    "#YMossbacks#n by the old wall! #102 Mind them",
    "A new valley is out: #L=level:1#nfetch it#n #12#n",
};

}  // namespace

std::vector<SampleGame::Reply> SampleGame::Answer(ClientId client, const Packet& packet,
                                                  const std::vector<ClientId>& everyone) {
    std::lock_guard hold(_lock);
    if (packet.sectionId == kAccount && packet.methodId == kLogin) {
        // Login {account = 1, token = 2} -> LoginReply {code = 1, roles = 2: Role {id, name, level}}
        const auto login = TextFields(packet.body);
        if (!login) return {};
        const std::string account = login->contains(1) ? login->at(1) : "";
        Bytes reply;
        if (account.empty() || account.size() > 32) {
            Field(reply, 1, std::uint64_t{1});  // refused: no such account
            return {{client, kAccount, kLogin, reply}};
        }
        Bytes role;
        Field(role, 1, std::uint64_t{10000} + static_cast<std::uint64_t>(client));
        Field(role, 2, account);
        Field(role, 3, std::uint64_t{12});
        Field(reply, 2, role);
        _names[client] = account;
        return {{client, kAccount, kLogin, reply}};
    }
    if (packet.sectionId == kChat && packet.methodId == kSay) {
        // ChatSay {text = 1} -> ChatLine {speaker = 1, text = 2, head = 3} to everyone
        const auto say = TextFields(packet.body);
        const auto name = _names.find(client);
        if (!say || name == _names.end() || !say->contains(1)) return {};
        std::vector<Reply> replies;
        replies.reserve(2 * everyone.size());
        for (ClientId to : everyone) replies.push_back({to, kChat, kLine, ChatLine(name->second, say->at(1), "")});
        const std::string_view answer = kGuideLines[_nextLine++ % std::size(kGuideLines)];
        for (ClientId to : everyone) replies.push_back({to, kChat, kLine, ChatLine(kGuide, answer, kGuideHead)});
        return replies;
    }
    return {{client, packet.sectionId, packet.methodId, packet.body}};
}

void SampleGame::Gone(ClientId client) {
    std::lock_guard hold(_lock);
    _names.erase(client);
}

Vesk::VeskEngine::Base::GameServer::Handler SampleGame::Handler() {
    return [this](Vesk::VeskEngine::Base::GameServer& server, ClientId client, const Packet& packet) {
        for (const Reply& reply : Answer(client, packet, server.clients()))
            server.Send(reply.to, reply.sectionId, reply.methodId, reply.body, reply.body.size() >= 1024);
    };
}

Vesk::VeskEngine::Base::GameServer::Presence SampleGame::Presence(Vesk::VeskEngine::Base::GameServer::Presence also) {
    return [this, also = std::move(also)](Vesk::VeskEngine::Base::GameServer& server, ClientId client, bool in) {
        if (!in) Gone(client);
        if (also) also(server, client, in);
    };
}

}  // namespace Vesk::Serve
