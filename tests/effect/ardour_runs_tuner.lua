-- A headless Ardour session on the Dummy backend, whose capture ports
-- deliver a sine at -18 dBFS: a bus with the tuner (TUNER_NAME) as its first
-- plug-in takes that input for one second. The tuner passes its input
-- through, so the bus meter (after the plug-ins) must show the sine's level.
--
-- With TUNER_PARAMETERS set (values 0..1 separated by spaces, for the
-- parameters from index 0 on), the script lists the plug-in's parameters as
-- Ardour sees them, sets the values, saves, closes and loads the session
-- again and reports what the restored plug-in answers. Then, for each count
-- K in TUNER_OLDER_COUNTS (default 1), it makes the saved session one of an
-- older plug-in that had only the first K parameters (the others' values
-- and controls taken out of the file), loads that and reports again: the
-- first K values restored, the others at their presets.
ARDOUR.config():set_hide_dummy_backend(false)
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "Dummy backend not available")
backend:set_device_name("Sine Wave")

local name = os.getenv("TUNER_NAME")
local values = {}
for word in string.gmatch(os.getenv("TUNER_PARAMETERS") or "", "%S+") do
    values[#values + 1] = assert(tonumber(word), "not a number: " .. word)
end
local olderCounts = {}
for word in string.gmatch(os.getenv("TUNER_OLDER_COUNTS") or "1", "%S+") do
    olderCounts[#olderCounts + 1] = assert(tonumber(word), "not a count: " .. word)
end
local folder = os.getenv("TUNER_WORK") .. "/session"
local session = create_session(folder, "session", 48000)
assert(session, "Session not created")
local bus = session:new_audio_route(1, 1, nil, 1, "tuned", ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order):front()

local plugin = ARDOUR.LuaAPI.new_plugin(session, name, ARDOUR.PluginType.LXVST, "")
assert(not plugin:isnil(), name .. " not instantiated")
assert(bus:add_processor_by_index(plugin, 0, nil, true) == 0, name .. " not added to the bus")
plugin:activate()
print("TUNER INSTANTIATED " .. plugin:to_insert():plugin(0):name())

bus:input():audio(0):disconnect_all()
assert(bus:input():audio(0):connect("system:capture_1") == 0, "Bus input not connected")
ARDOUR.LuaAPI.usleep(1000000)
print(string.format("TUNER BUS PEAK %.1f dBFS", bus:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)))

-- Every parameter of the session's tuner, as PREFIX INDEX VALUE lines.
local function reportParameters(prefix)
    local tuner = session:route_by_name("tuned"):nth_plugin(0)
    assert(not tuner:isnil(), name .. " missing from the session")
    local count = tuner:to_insert():plugin(0):parameter_count()
    for index = 0, count - 1 do
        local value, ok = ARDOUR.LuaAPI.get_processor_param(tuner, index, true)
        print(string.format("%s %d %.6f", prefix, index, value))
    end
end

local sessionPath = folder .. "/session.ardour"

local function readFile(path)
    local file = assert(io.open(path, "r"))
    local text = file:read("a")
    file:close()
    return text
end

local function writeFile(path, text)
    local file = assert(io.open(path, "w"))
    file:write(text)
    file:close()
end

-- The saved session (its text) as an older plug-in with only parameters
-- 0 .. kept - 1 left it, written over the session file.
local function keepOnlyTheFirstParameters(saved, kept, count)
    -- A match goes when its parameter's number is kept or more.
    local function dropped(whole, number)
        return tonumber(number) >= kept and "" or whole
    end
    local text, seen = saved:gsub('( param%-(%d+)="[^"]*")', dropped)
    assert(seen == count, "the session held " .. seen .. " parameter values")
    text = text:gsub('(%s*<Controllable [^>]-parameter="(%d+)"/>)', dropped)
    text = text:gsub('(%s*<AutomationList automation%-id="parameter%-(%d+)"[^>]-/>)', dropped)
    writeFile(sessionPath, text)
end

if #values > 0 then
    local tuner = plugin:to_insert():plugin(0)
    local count = tuner:parameter_count()
    for index = 0, count - 1 do
        print(string.format("TUNER PARAMETER %d %s", index, tuner:parameter_label(index)))
    end
    reportParameters("TUNER PRESET PARAMETER")
    for index, value in ipairs(values) do
        assert(ARDOUR.LuaAPI.set_processor_param(plugin, index - 1, value), "parameter not set")
    end
    session:save_state("", false, false, false, false, false)
    close_session()
    session = load_session(folder, "session")
    assert(session, "Session not loaded again")
    reportParameters("TUNER RESTORED PARAMETER")

    close_session()
    local saved = readFile(sessionPath)
    for _, kept in ipairs(olderCounts) do
        keepOnlyTheFirstParameters(saved, kept, count)
        session = load_session(folder, "session")
        assert(session, "The older session with " .. kept .. " parameters not loaded")
        reportParameters("TUNER OLDER SESSION " .. kept .. " PARAMETER")
        close_session()
    end
end
