-- Tasks: Lua coroutines that the game resumes once a frame, so that a script can wait for the
-- network or a download in straight-line code. A task that fails logs its error and ends.

local VLogger = Vesk.VeskEngine.Base.VLogger

local Task = {}
local running = {}
local started = {}   -- task -> the frame it started in, so that it waits for the next one

function Task.spawn(fn, ...)
    local co = coroutine.create(fn)
    running[#running + 1] = co
    started[co] = Tessel.Clock.frameCount
    local ok, err = coroutine.resume(co, ...)
    if not ok then VLogger.Error("a task failed: " .. tostring(err) .. "\n" .. debug.traceback(co)) end
    return co
end

-- Waits a frame inside a task.
function Task.frame()
    coroutine.yield()
end

-- Waits inside a task until `done()` gives something true, which it returns; nil after `seconds`
-- of the wall clock when given. The network keeps real time, also where the game's clock runs in
-- fixed steps (and a frame takes far less than its 1/30 s).
function Task.waitUntil(done, seconds)
    local deadline = seconds and os.time() + seconds
    while true do
        local value = done()
        if value then return value end
        if deadline and os.time() > deadline then return nil end
        coroutine.yield()
    end
end

function Task.seconds(s)
    local deadline = Tessel.Clock.time + s
    Task.waitUntil(function() return Tessel.Clock.time >= deadline end)
end

-- Once a frame, from the game's Update.
function Task.update()
    local i = 1
    while i <= #running do
        local co = running[i]
        if coroutine.status(co) == "suspended" and started[co] ~= Tessel.Clock.frameCount then
            local ok, err = coroutine.resume(co)
            if not ok then VLogger.Error("a task failed: " .. tostring(err) .. "\n" .. debug.traceback(co)) end
        end
        if coroutine.status(co) == "dead" then
            table.remove(running, i)
            started[co] = nil
        else
            i = i + 1
        end
    end
end

return Task
