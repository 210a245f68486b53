-- The player's hands on the avatar: the on-screen stick (which the keys WASD and the arrows drive
-- as well), a tap on the ground to walk there by the path finder, a tap on a monster to fight it,
-- R to mount or dismount and Space to strike the nearest monster. While the chat's field has the
-- keyboard, keys only type.

local Game = Vesk.VeskEngine.Game
local Input = Tessel.Input
local Avatar = require "game.Avatar"

local Controls = {}

local stick, hook
local world
local TapTime, TapSlop = 0.35, 12  -- seconds and pixels: a longer or wider touch is no tap

local function OnFingerEnd(finger)
    -- Touches on the interface or on the stick are theirs.
    if finger.onGUI or finger.onDuck then return end
    if finger.useTime > TapTime or (finger.nowPosition - finger.startPosition).magnitude > TapSlop then return end
    Controls.tap(finger.nowPosition)
end

-- A tap at a screen point: a monster under it is attacked, else the avatar walks to the ground.
function Controls.tap(screen)
    for _, id in ipairs(MMO.SC.SCVUtil.RayCast(screen)) do
        if world.attack(id) then return true end
    end
    local hit, ground = MMO.Game.PathFinder.PathFinder.Instance:RayGround(Tessel.Vector3(screen.x, screen.y, 0))
    if hit then return world.walkTo(ground) end
    return false
end

function Controls.start(worldModule)
    world = worldModule
    local canvas = Tessel.SceneObject.Find("URoot/Canvas")
    hook = Tessel.SceneObject("StickHook")
    hook.transform:SetParent(canvas.transform, false)
    local rect = hook:AddComponent("Tessel.RectTransform")
    rect.anchorMin, rect.anchorMax = Tessel.Vector2(0, 0), Tessel.Vector2(0, 0)
    rect.anchoredPosition = Tessel.Vector2(170, 170)
    rect.sizeDelta = Tessel.Vector2(10, 10)
    stick = Game.DuckStick.AddDuckStick(Game.StickType.Static, hook,
        function(v) Avatar.steer(v) end,
        function(v) Avatar.steer(v) end,
        function() Avatar.steer(Tessel.Vector2(0, 0)) end)
    -- The thumb travels 80 units from the ring's centre: the ring is sized so that the thumb stays
    -- inside it, the touch area a little wider than the ring.
    stick.stickRadius = Tessel.Vector2(220, 220)
    stick.bgSize, stick.thumbSize = 200, 40
    stick.keySimc = true
    stick:SetAxis("Horizontal", "Vertical")
    local sprites = Vesk.VeskEngine.UI.USpriteMgr.Instance
    local N = MMO.NickUI.NickDefine
    sprites:SetImageSprite("Fight_Nums", "stick_bg", stick.stickImage, N.prepareAtlas, N.prepareName)
    sprites:SetImageSprite("Fight_Nums", "stick_thumb", stick.thumbImage, N.prepareAtlas, N.prepareName)
    Game.EasyDuck.Instance:AddOnEnd(OnFingerEnd)
end

function Controls.update(dt)
    -- Keys typed into the chat's field are text, not orders.
    if Input.textInputActive then return end
    if Input.GetKeyDown("r") then world.ride(not world.riding()) end
    if Input.GetKeyDown("space") then world.attackNearest() end
end

function Controls.stop()
    if stick then
        Game.EasyDuck.Instance:RemoveOnEnd(OnFingerEnd)
        stick:Dispose()
        stick = nil
    end
    if hook then Tessel.SceneObject.Destroy(hook) hook = nil end
end

return Controls
