-- The monsters of a map: views with name plates that idle or wander about their home, chase the
-- avatar when it comes near, mark the ground before they strike, and fade away when beaten, to
-- come back a little later.

local SC = MMO.SC
local SCVUtil = MMO.SC.SCVUtil
local PathFinder = MMO.Game.PathFinder.PathFinder
local Nick = MMO.NickUI
local LayerType = Vesk.VeskEngine.Game.LayerType
local Sounds = require "game.Sounds"
local Id = require "game.Ids"

local Monsters = {}

-- Digit sprites of the floating numbers: ids 100..109 for blows dealt, 120..129 for blows taken.
Monsters.dealtDigits, Monsters.takenDigits = 100, 120

local kinds = {
    Slime = { name = "Mossback", hp = 90, speed = 2.2, reach = 1.8, warn = 1.1, blow = { 6, 11 } },
    Golem = { name = "Cinder Golem", hp = 160, speed = 1.6, reach = 2.2, warn = 1.4, blow = { 9, 16 } },
}

-- Where each map's monsters live.
local spawns = {
    Meadow = { { "Slime", Tessel.Vector3(-2, 0, 6) }, { "Slime", Tessel.Vector3(9, 0, -3) }, { "Slime", Tessel.Vector3(14, 0, 8) } },
    Grotto = { { "Golem", Tessel.Vector3(-5, 0, -2) }, { "Golem", Tessel.Vector3(6, 0, 11) } },
}

local living = {}
local nextId = 100
local fadeShader
local Avatar  -- the avatar module, handed in by update

function Monsters.start()
    fadeShader = Id("Q5/Character/Disappear")
    local mgr = Nick.NickMgr.Instance
    for d = 0, 9 do
        mgr:InitSprite(Monsters.dealtDigits + d, "Fight_Nums", "dealt" .. d)
        mgr:InitSprite(Monsters.takenDigits + d, "Fight_Nums", "taken" .. d)
    end
    -- The plates' bar frame comes from the fight's own atlas.
    Nick.NickDefine.bgAtlas, Nick.NickDefine.bgName = "Fight_Nums", "plate_bg"
    Nick.NickDefine.resPath[1] = Id("Vesk/World/Nick/Plate")
    Nick.NickDefine.resPath[2] = Id("Vesk/World/Nick/Plate1")
end

local function Order(kind)
    local ob = SC.SCVMgr.Instance:GenOB()
    local base = "Vesk/World/Role/" .. kind
    ob.modelPath, ob.matPath, ob.animPath = Id(base), Id(base .. "Mat"), Id(base .. "Anim")
    return ob
end

local function Make(kindName, home)
    local kind = kinds[kindName]
    nextId = nextId + 1
    local m = { id = nextId, kind = kind, kindName = kindName, home = home, hp = kind.hp, state = "idle",
                timer = 1 + math.random() * 2, ready = false }
    local view = SC.SCVMgr.Instance:GenSCV(SC.SCDefine.ZealotType)
    m.view = view
    view.name = kindName .. m.id
    view.layer = LayerType.Layer_Role_L
    view:BindCollider(m.id)
    view:SetMoveSpeed(kind.speed)
    local ok, ground = PathFinder.Instance:GetNearestPos(home, 3.0)
    view.pos = ok and ground or home
    m.plate = Nick.NickMgr.Instance:BindHeadPad(view, 0)
    m.plate:SetText(kind.name)
    m.plate:SetBlood(1, 0)
    m.plate:SetShow({ true, true, false, false, false, false, false })
    local ob = Order(kindName)
    ob.callback = function()
        m.ready = true
        view:PlayAnim(Avatar and Avatar.hashes().stand or 0)
    end
    view:ReadyToWork(ob)
    living[#living + 1] = m
    return m
end

local function Remove(m)
    if m.warning then m.warning:Dispose() m.warning = nil end
    if m.plate then m.plate:Del() m.plate = nil end
    if m.view then m.view:Del() m.view = nil end
end

function Monsters.spawn(mapName)
    Monsters.clear()
    for _, s in ipairs(spawns[mapName] or {}) do Make(s[1], s[2]) end
end

function Monsters.clear()
    for _, m in ipairs(living) do Remove(m) end
    living = {}
end

function Monsters.positions()
    local out = {}
    for _, m in ipairs(living) do
        if m.state ~= "dead" then out[#out + 1] = m.view.pos end
    end
    return out
end

function Monsters.byId(id)
    for _, m in ipairs(living) do
        if m.id == id and m.state ~= "dead" then return m end
    end
end

function Monsters.nearest(pos, within)
    local best, bestD = nil, within
    for _, m in ipairs(living) do
        if m.ready and m.state ~= "dead" then
            local d = Tessel.Vector3.Distance(pos, m.view.pos)
            if d <= bestD then best, bestD = m, d end
        end
    end
    return best
end

function Monsters.count() return #living end

-- Whether every monster stands whole: none fading out before its respawn, none marking the ground.
function Monsters.settled()
    for _, m in ipairs(living) do
        if m.state == "dead" or m.warning then return false end
    end
    return true
end

-- How many blows the avatar has dealt so far.
local blows = 0
function Monsters.blows() return blows end

-- A blow dealt by the avatar: the number flies off its head, the plate's bar runs down, and at
-- nothing left the monster fades out.
function Monsters.hit(m, amount)
    if m.state == "dead" or not m.view then return end
    blows = blows + 1
    local view = m.view
    local crit = amount >= 30
    local above = view.pos + Tessel.Vector3(0, view.height + 0.5, 0)
    Nick.NickMgr.Instance:FlyNum(amount, Monsters.dealtDigits, {}, false, above, Tessel.Vector3(80, 260, 0), 0, 0,
        crit and 1 or 0, crit and 2 or 1.6)
    Sounds.play("Hit")
    m.hp = math.max(0, m.hp - amount)
    m.plate:SetBlood(m.hp / m.kind.hp, 0.25)
    if m.hp > 0 then
        if m.state == "idle" or m.state == "wander" then m.state, m.timer = "chase", 0 end
        return
    end
    m.state, m.timer = "dead", 4
    view:Stop()
    if m.warning then m.warning:Dispose() m.warning = nil end
    m.plate.visible = false
    view:SetBurn(fadeShader, 1.2, 0.3)
end

-- A ground warning under `at`, growing over `time` seconds to `range` metres: the marker's own
-- model is one metre across its radius.
local function Warn(m, at, range, time)
    local item
    item = Vesk.VeskEngine.Game.LoadGoItem("Vesk/World/Fx/WarnCircle", function(go)
        if not go then return end
        go.transform.position = at + Tessel.Vector3(0, 0.05, 0)
        go:GetComponent("MMO.SC.Flag.WarningPro"):CircleWarning(time, range, 1)
    end, nil, nil)
    m.warning = item
    item:StartLoad()
end

local function Wander(m)
    local angle = math.random() * math.pi * 2
    local r = 1.5 + math.random() * 3
    local goal = m.home + Tessel.Vector3(math.cos(angle) * r, 0, math.sin(angle) * r)
    local ok, ground = PathFinder.Instance:GetNearestPos(goal, 2.0)
    if ok then
        m.view:MoveTo(ground, function() m.state, m.timer = "idle", 2 + math.random() * 3 end)
        m.state = "wander"
    else
        m.timer = 1
    end
end

local function Think(m, dt, avatarPos, avatarReady)
    local view = m.view
    local toAvatar = avatarReady and Tessel.Vector3.Distance(view.pos, avatarPos) or 1e9
    m.timer = m.timer - dt
    if m.state == "dead" then
        if m.timer <= 0 then
            local home, kindName = m.home, m.kindName
            Remove(m)
            m.state = "gone"
            Make(kindName, home)
        end
    elseif m.state == "windup" then
        if m.timer <= 0 then
            -- The blow lands where the ground was marked: a step out of the circle dodges it.
            if avatarReady and SCVUtil.InRange(Avatar.view(), m.strikeAt, m.kind.reach, 0, 0.3) then
                Avatar.hurt(math.random(m.kind.blow[1], m.kind.blow[2]))
            end
            if m.warning then m.warning:Dispose() m.warning = nil end
            m.state, m.timer = "chase", 1.2
        end
    elseif toAvatar < m.kind.reach + 0.4 and m.timer <= 0 then
        view:Stop()
        view.dir = avatarPos - view.pos
        view:SetAnim(Avatar.hashes().attack)
        m.strikeAt = avatarPos
        Warn(m, avatarPos, m.kind.reach, m.kind.warn)
        m.state, m.timer = "windup", m.kind.warn
    elseif toAvatar < 7 and (m.state ~= "chase" or not view.moving) and toAvatar > m.kind.reach then
        local ok, ground = PathFinder.Instance:GetNearestPos(avatarPos, 2.0)
        if ok then view:MoveTo(ground, nil) end
        m.state = "chase"
    elseif m.state == "chase" and toAvatar >= 9 then
        view:Stop()
        m.state, m.timer = "idle", 1
    elseif m.state == "idle" and m.timer <= 0 then
        Wander(m)
    end
end

function Monsters.update(dt, avatar)
    Avatar = avatar
    local avatarReady = avatar.ready()
    local avatarPos = avatar.position()
    -- A respawn adds to the list while it is walked: walk a copy.
    local now = { table.unpack(living) }
    for _, m in ipairs(now) do
        if m.view then
            m.view:Update(dt)
            if m.ready then Think(m, dt, avatarPos, avatarReady) end
        end
    end
    local kept = {}
    for _, m in ipairs(living) do
        if m.state ~= "gone" then kept[#kept + 1] = m end
    end
    living = kept
end

return Monsters
