#include "net/SNTCPClient.h"

#include "engine/reflect/ClassBuilder.h"
#include "net/NetLog.h"

namespace Vesk::VeskEngine::Base {

void SNBaseClient::Connect(const std::string&, int) {}
void SNBaseClient::Send(Tessel::ByteSpan, std::uint8_t, std::uint8_t) {}
std::optional<Tessel::Bytes> SNBaseClient::Receive(std::uint8_t& sectionId, std::uint8_t& methodId) {
    sectionId = 0;
    methodId = 0;
    return std::nullopt;
}
void SNBaseClient::Close() {}
void SNBaseClient::RetryConnect() {}

SNTCPClient::SNTCPClient()
    : _proto(std::make_unique<SNTcpProtocol>([this] { OnBeginConnectCB(); }, [this] { OnConnectedCB(); },
                                             [this] { OnClosedCB(); })) {}

SNTCPClient::~SNTCPClient() {
    // The notifications use this object: no attempt may be inside one once the members start to go.
    _proto->Shutdown();
}

void SNTCPClient::SetNoDelay(bool noDelay) {
    _proto->set_noDelay(noDelay);
}

void SNTCPClient::Connect(const std::string& host, int port) {
    _ipAddr = host;
    _port = port;
    _proto->Connect(host, port);
}

void SNTCPClient::Send(Tessel::ByteSpan body, std::uint8_t sectionId, std::uint8_t methodId) {
    if (_gameConnectState.load() != GAME_CONNECT) return;
    if (SNBufferPtr frame = _snPacketData.GenC2SPacket(body, sectionId, methodId)) _proto->SendPacket(std::move(frame));
}

std::optional<Tessel::Bytes> SNTCPClient::Receive(std::uint8_t& sectionId, std::uint8_t& methodId) {
    sectionId = 0;
    methodId = 0;
    SNBufferPtr packet;
    if (!_proto->ReceivePacket(packet)) return std::nullopt;
    std::optional<Tessel::Bytes> body;
    if (packet->size() >= 1) body = _snPacketData.ProcessS2CPacket(*packet, sectionId, methodId);
    packet->Recycle();
    return body;
}

int SNTCPClient::CheckRecentState() {
    _proto->UpdateState();
    std::lock_guard guard(_stateLock);
    const int state = _lastedState;
    _lastedState = NOCHANGE_STATE;
    return state;
}

void SNTCPClient::Close() {
    _proto->Disconnect();
}

void SNTCPClient::RetryConnect() {
    _proto->RetryConnect();
}

void SNTCPClient::SendDirectData(const SNBufferPtr& buffer) {
    if (_gameConnectState.load() != GAME_CONNECT || !buffer) return;
    _proto->SendPacket(buffer);
}

void SNTCPClient::ClearSNBuff() {
    SNBuffer::ReleaseUnusedMemory();
}

void SNTCPClient::SetState(int state) {
    std::lock_guard guard(_stateLock);
    _lastedState = state;
}

void SNTCPClient::OnBeginConnectCB() {
    NetLog::Info("[SN]({0}) ---SNTcpProtocol OnBeginConnect---", {_proto->instanceID()});
    _gameConnectState = GAME_UNCONNECT;
    SetState(NOCHANGE_STATE);
}

void SNTCPClient::OnConnectedCB() {
    NetLog::Info("[SN]({0}) ---SNTcpProtocol OnConnect---", {_proto->instanceID()});
    SNBufferPtr opening = SNBuffer::Create();
    opening->BeginWriting(false);
    opening->Write(Tessel::ByteSpan(SNWire::OPENING, 2));
    opening->EndWriting();
    _proto->SendPacket(std::move(opening));
    _gameConnectState = GAME_CONNECT;
    SetState(CHANGE_CONNECT_STATE);
}

void SNTCPClient::OnClosedCB() {
    NetLog::Info("[SN]({0}) ---SNTcpProtocol OnClosed---", {_proto->instanceID()});
    _gameConnectState = GAME_UNCONNECT;
    SetState(CHANGE_CLOSE_STATE);
}

void DescribeSNBaseClient(Tessel::TypeRegistry& types) {
    types.Class<SNBaseClient>("Vesk.VeskEngine.Base.SNBaseClient")
        .Constructor<>()
        .Method<&SNBaseClient::Connect>("Connect")
        .Method<[](SNBaseClient& self, std::string_view body, int sectionId, int methodId) {
            self.Send(Tessel::AsBytes(body), static_cast<std::uint8_t>(sectionId & 0xFF),
                      static_cast<std::uint8_t>(methodId & 0xFF));
        }>("Send")
        .Method<&SNBaseClient::Receive>("Receive")
        .Method<&SNBaseClient::Close>("Close")
        .Method<&SNBaseClient::RetryConnect>("RetryConnect");
}

void DescribeSNTCPClient(Tessel::TypeRegistry& types) {
    types.Class<SNTCPClient>("Vesk.VeskEngine.Base.SNTCPClient")
        .Base<SNBaseClient>()
        .Constructor<>()
        .Constant<&SNTCPClient::NOCHANGE_STATE>("NOCHANGE_STATE")
        .Constant<&SNTCPClient::CHANGE_CONNECT_STATE>("CHANGE_CONNECT_STATE")
        .Constant<&SNTCPClient::CHANGE_CLOSE_STATE>("CHANGE_CLOSE_STATE")
        .Method<&SNTCPClient::SetNoDelay>("SetNoDelay")
        .Method<&SNTCPClient::CheckRecentState>("CheckRecentState")
        .Method<&SNTCPClient::SendDirectData>("SendDirectData")
        .Method<&SNTCPClient::ClearSNBuff>("ClearSNBuff");
}

}  // namespace Vesk::VeskEngine::Base
