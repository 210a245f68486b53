-- The game-server connection: finds the server in the list the update server publishes, connects,
-- logs in, and hands each message from the server to whoever listens for its kind. Messages are
-- protocol buffers of the definitions in Vesk/PB (login.proto, chat.proto).

local pbc = require "pbc"
local json = require "cjson"
local PBFileManager = Vesk.VeskEngine.Game.PBFileManager
local SNTCPClient = Vesk.VeskEngine.Base.SNTCPClient
local VLogger = Vesk.VeskEngine.Base.VLogger
local Task = require "game.Task"

local Net = {}

-- The kinds of message: a section and a method id, and the message type of each direction.
Net.LOGIN = { section = 1, method = 1, send = "game.Login", receive = "game.LoginReply" }
Net.CHAT = { section = 2, method = 1, send = "game.ChatSay" }
Net.CHAT_LINE = { section = 2, method = 2, receive = "game.ChatLine" }

local client
local connected = false   -- the connection's news is read by the login until it stands
local listeners = {}   -- section * 256 + method -> list of functions
local kinds = {}       -- section * 256 + method -> kind

local function key(section, method) return section * 256 + method end

-- Registers the compiled protocol definitions; once, during the scripts' start-up.
function Net.loadProtocols(names)
    -- A definition that did not load leaves the game without its server: it still starts, and the
    -- login says why it cannot go on.
    for _, name in ipairs(names) do
        local bytes = PBFileManager.Instance:GetPBBytes(name)
        if not bytes or not pbc.register(bytes) then
            Vesk.VeskEngine.Base.VLogger.Warning("no protocol definition " .. name)
            return false
        end
    end
    for _, kind in pairs({ Net.LOGIN, Net.CHAT, Net.CHAT_LINE }) do
        kinds[key(kind.section, kind.method)] = kind
    end
    return true
end

function Net.listen(kind, fn)
    local k = key(kind.section, kind.method)
    listeners[k] = listeners[k] or {}
    table.insert(listeners[k], fn)
end

function Net.send(kind, message)
    local body = assert(pbc.encode(kind.send, message))
    client:Send(body, kind.section, kind.method)
end

-- The game server's address, from servers.json beside the update server's tree.
local function findServer()
    local base = Vesk.Plugins.Common.DriverConfig.urlList.baseUrl
    local request = Tessel.WebRequest.Get(base .. "/servers.json")
    request:SendWebRequest()
    Task.waitUntil(function() return request.isDone end)
    if request.result ~= Tessel.WebResult.Success then
        request:Dispose()
        return nil, "the server list did not come: " .. tostring(request.error)
    end
    local list = json.decode(request.downloadHandler.text)
    request:Dispose()
    return list.game
end

-- Logs in (in a task: it waits for the network) and gives the reply, or nil and why not.
function Net.login(account)
    if not next(kinds) then return nil, "no protocol definitions" end
    local server, why = findServer()
    if not server then return nil, why end
    client = client or SNTCPClient()
    client:SetNoDelay(true)
    client:Connect(server.host, math.tointeger(server.port))
    local state = Task.waitUntil(function()
        local s = client:CheckRecentState()
        return s ~= SNTCPClient.NOCHANGE_STATE and s
    end, 5)
    if state ~= SNTCPClient.CHANGE_CONNECT_STATE then
        return nil, "no game server at " .. server.host .. ":" .. math.tointeger(server.port) .. " (" .. tostring(state) .. ")"
    end
    connected = true
    local reply
    Net.listen(Net.LOGIN, function(message) reply = message end)
    Net.send(Net.LOGIN, { account = account, token = "sample" })
    if not Task.waitUntil(function() return reply end, 5) then return nil, "the login was not answered" end
    return reply
end

-- Once a frame: every message that arrived, to its listeners.
function Net.update()
    if not connected then return end
    if client:CheckRecentState() == SNTCPClient.CHANGE_CLOSE_STATE then
        connected = false
        VLogger.Warning("the game server closed the connection")
    end
    while true do
        local body, section, method = client:Receive()
        if not body then break end
        local k = key(section, method)
        local kind = kinds[k]
        if kind and kind.receive then
            local message, err = pbc.decode(kind.receive, body)
            if message then
                for _, fn in ipairs(listeners[k] or {}) do fn(message) end
            else
                VLogger.Warning("a message from the server that does not decode: " .. err)
            end
        end
    end
end

function Net.close()
    if client then client:Close() end
end

return Net
