-- The player's avatar: a dressed character view (body, three weapons, a wing and a mount) that
-- walks by the path finder's paths or by the stick, rides, and swings at monsters.

local SC = MMO.SC
local Flag = MMO.SC.Flag
local PathFinder = MMO.Game.PathFinder.PathFinder
local LayerType = Vesk.VeskEngine.Game.LayerType
local Sounds = require "game.Sounds"
local Ids = require "game.Ids"

local Avatar = {}

-- The state ids that the controllers' "trigger" parameter knows, and their hashes once registered.
Avatar.states = { stand = 1, attack = 2, ride = 3, city = 4 }
local hashes

local function Id(path) return Ids("Vesk/World/Role/" .. path) end

local view, plate
local ready = false
local steering = false
local moves = 0            -- counts the walks, steers and blows the avatar has started
local stepTimer = 0
local attackTimer, attackLand = 0, nil
local WalkSpeed, RideSpeed = 4.5, 8

-- A walk cut short over the water leaves the avatar on a navigation link, off the mesh, where no
-- path and no straight walk starts: from there it first goes back to the nearest ground, sought
-- this many metres around, more than half the length of the longest link.
local BackToGround = 8

-- Where the avatar's walks start from `pos`: `pos` itself on the ground, else the ground nearest.
local function Start(pos)
    local finder, mask = PathFinder.Instance, PathFinder.GroundAreaMask
    if finder:GetNearestPos(pos, mask, 0.05) then return pos end
    local ok, ground = finder:GetNearestPos(pos, mask, BackToGround)
    return ok and ground or pos
end

function Avatar.view() return view end
function Avatar.ready() return ready end
function Avatar.position() return view and view.pos or Tessel.Vector3(0, 0, 0) end
function Avatar.riding() return view ~= nil and view.inRide end
function Avatar.hashes() return hashes end

local function Dressed()
    local ob = SC.SCVMgr.Instance:GenOB()
    ob.modelPath, ob.matPath, ob.animPath = Id("Hero"), Id("HeroMat"), Id("HeroAnim")
    ob.oneWeaponPath, ob.oneWeaponMatPath = Id("Sword"), Id("WeaponMat")
    ob.twoWeaponPath, ob.twoWeaponMatPath = Id("Shield"), Id("WeaponMat")
    ob.threeWeaponPath, ob.threeWeaponMatPath = Id("Staff"), Id("WeaponMat")
    ob.wingPath, ob.wingMatPath = Id("Wing"), Id("WingMat")
    ob.ridePath, ob.rideMatPath, ob.rideAnimPath = Id("Strider"), Id("StriderMat"), Id("StriderAnim")
    ob.callback = function()
        ready = true
        view:PlayAnim(hashes.stand)
        plate:SetText("Aster")
        plate:SetBlood(1, 0)
        plate:SetShow({ true, true, false, false, false, false, true })
    end
    return ob
end

function Avatar.start()
    hashes = Flag.StateFlagUtil.Init(Avatar.states)
    Flag.StateFlagUtil.StandID = hashes.stand
    Flag.StateFlagUtil.CityStandID = hashes.city
    Flag.StateFlagUtil.RideID = hashes.ride
    view = SC.SCVMgr.Instance:GenSCV(SC.SCDefine.ZealotType)
    view.name = "Avatar"
    view.layer = LayerType.Layer_Role_L
    view:BindCollider(1)
    view:SetMoveSpeed(WalkSpeed)
    -- The camera follows the view's root, and the pooled loader measures distances from there.
    local camera = Vesk.VeskEngine.Game.GameCameraManager.Instance
    camera:SetCaster(view.gameObject.transform, true)
    camera:SetParam(Tessel.Vector3(0, 1.25, -1), 15, 44, 0, 0, 38)
    camera:SetCameraState(2)
    plate = MMO.NickUI.NickMgr.Instance:BindHeadPad(view, 1)
    view:ReadyToWork(Dressed())
end

-- Puts the avatar on the ground nearest `pos`, standing.
function Avatar.place(pos)
    if not view then return end
    local ok, ground = PathFinder.Instance:GetNearestPos(pos, 4.0)
    view:ForceStop()
    view.pos = ok and ground or pos
    Vesk.VeskEngine.Game.GameCameraManager.Instance:SetCaster(view.gameObject.transform, true)
end

-- Walks to the walkable point nearest `point` by the path finder's path; `done(reached)` when it
-- stops there or as near as the path goes. False when no walkable point is near `point`.
function Avatar.walkTo(point, done)
    if not ready then return false end
    moves = moves + 1
    local finder = PathFinder.Instance
    local ok, goal = finder:GetNearestPos(point, 3.0)
    if not ok then return false end
    steering = false
    -- The path finder answers before the call returns.
    local walking = false
    finder:CalculatePath(Start(view.pos), goal, function(points, completed)
        walking = #points > 0
        if walking then view:MoveList(points, function() if done then done(completed) end end) end
    end, 0)
    return walking
end

-- Changes with every walk, steer or blow started, so that whoever started one can tell that
-- the player has since done something else.
function Avatar.moves() return moves end

-- Turns the stick's value (screen x and y, length up to 1) into a step across the ground. The
-- camera looks north, so the screen's up is the world's +z.
function Avatar.steer(stick)
    if not ready then return end
    local dir = Tessel.Vector3(stick.x, 0, stick.y)
    if dir.magnitude < 0.15 then
        if steering then view:Stop() steering = false end
        return
    end
    if not steering then moves = moves + 1 end
    steering = true
    local from = view.pos
    local start = Start(from)
    local to = PathFinder.Instance:GetLineWalkPos(start, start + dir.normalized * 0.8)
    if (to - from).magnitude < 0.05 then
        view.dir = dir
        return
    end
    view:MoveTo(to, nil)
end

function Avatar.ride(on)
    if not ready or on == view.inRide then return end
    view:Ride(on)
    view:SetMoveSpeed(on and RideSpeed or WalkSpeed)
end

-- Swings at `target`, a view: the avatar turns to it, plays its attack, and `land()` is called a
-- moment later, when the swing meets it.
function Avatar.attack(target, land)
    if not ready or attackTimer > 0 then return end
    moves = moves + 1
    if view.inRide then Avatar.ride(false) end
    view:Stop()
    view.dir = target.pos - view.pos
    view:SetAnim(hashes.attack)
    attackTimer, attackLand = 0.35, land
end

-- A blow taken: the number flies up from the avatar's head.
function Avatar.hurt(amount)
    if not ready then return end
    local above = view.pos + Tessel.Vector3(0, view.height + 0.5, 0)
    MMO.NickUI.NickMgr.Instance:FlyNum(amount, 120, {}, false, above, Tessel.Vector3(-60, 220, 0), 0, 0, 0, 1.6)
    Sounds.play("Hit")
end

function Avatar.update(dt)
    if not view then return end
    view:Update(dt)
    if attackTimer > 0 then
        attackTimer = attackTimer - dt
        if attackTimer <= 0 and attackLand then
            local land = attackLand
            attackLand = nil
            land()
        end
    end
    if ready and view.moving then
        stepTimer = stepTimer - dt
        if stepTimer <= 0 then
            Sounds.play("Step")
            stepTimer = view.inRide and 0.25 or 0.36
        end
    end
end

function Avatar.stop()
    if plate then plate:Del() plate = nil end
    if view then view:Del() view = nil end
    ready = false
end

return Avatar
