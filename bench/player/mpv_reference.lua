-- The reference player: the mpv command line opening the same address. Each
-- figure runs from the command to the next playback-restart, which mpv sends
-- once the frame at the target is decoded and handed to its video output
-- (its draw follows; a script sees no draw). Prints "headers <ms>" once per
-- film when its headers are read (the hook between opening the stream and
-- making its decoders), "first <ms>", then "seek <ms>" per seek. With bench-films=N it opens the film N
-- times in a row, stopping it between films, and prints "memory <rss kB>
-- <anonymous kB>" after each stop, as the program is read after each film;
-- then quits.
local url = mp.get_opt("bench-url")
local seeks = tonumber(mp.get_opt("bench-seeks") or "2")
local films = tonumber(mp.get_opt("bench-films") or "1")
local back = 5 -- seconds: where each seek to the middle starts from

local step = "idle"
local started = 0
local middle = 0
local done = 0
local opened = 0

local function say(line)
    io.stdout:write(line .. "\n")
    io.stdout:flush()
end

local function open()
    step = "open"
    done = 0
    opened = opened + 1
    started = mp.get_time()
    mp.commandv("loadfile", url, "replace")
end

-- RSS and anonymous memory in kB, as the bench reads the program's.
local function memory()
    local file = io.open("/proc/self/smaps_rollup", "r")
    if not file then
        return -1, -1
    end
    local text = file:read("*a")
    file:close()
    return tonumber(text:match("\nRss:%s+(%d+)")) or -1, tonumber(text:match("\nAnonymous:%s+(%d+)")) or -1
end

local function seek_back()
    step = "back"
    mp.commandv("seek", tostring(back), "absolute+exact")
end

local function film_done()
    if films <= 1 then
        mp.command("quit")
        return
    end
    step = "stopped"
    mp.command("stop")
    -- Read as the program is: half a second after the player went.
    mp.add_timeout(0.5, function()
        local rss, anonymous = memory()
        say(string.format("memory %d %d", rss, anonymous))
        if opened >= films then
            mp.command("quit")
        else
            open()
        end
    end)
end

mp.add_hook("on_preloaded", 50, function()
    if step == "open" then
        say(string.format("headers %.3f", (mp.get_time() - started) * 1000))
    end
end)

mp.register_event("playback-restart", function()
    local elapsed = (mp.get_time() - started) * 1000
    if step == "open" then
        say(string.format("first %.3f", elapsed))
        middle = mp.get_property_number("duration", 0) / 2
        mp.set_property("pause", "no")
        seek_back()
    elseif step == "back" then
        step = "middle"
        started = mp.get_time()
        mp.commandv("seek", string.format("%.3f", middle), "absolute+exact")
    elseif step == "middle" then
        say(string.format("seek %.3f", elapsed))
        done = done + 1
        if done >= seeks then
            film_done()
        else
            seek_back()
        end
    end
end)

mp.register_event("end-file", function(event)
    if event.reason == "error" then
        say("error " .. tostring(event.error))
        mp.command("quit 1")
    end
end)

-- Opens once the idle window stands, as the program's window does before
-- its player page is made.
mp.observe_property("idle-active", "bool", function(_, idle)
    if idle and step == "idle" then
        step = "waiting"
        mp.add_timeout(0.3, open)
    end
end)
