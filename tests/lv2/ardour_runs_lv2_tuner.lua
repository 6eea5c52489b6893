-- A headless Ardour session on the Dummy backend, whose capture ports
-- deliver sines at -18 dBFS a third of an octave apart ("Sine Wave 1K, 1/3
-- Oct"; the first one is 1000 Hz four thirds down, 396.85 Hz, a G 21
-- hundredths sharp): a bus with the LV2 tuner as its first plug-in takes
-- the first one for one second. The tuner passes its input through, so
-- the bus meter (after the plug-ins) must show the sine's level; its output
-- ports, read through Ardour, hold the reading. Then "Tuner Precise", set
-- to an instrument on a bus of its own, reads the same sine as a string;
-- the session is saved, closed and loaded again, and the tuner's settings
-- are read back from it.
ARDOUR.config():set_hide_dummy_backend(false)
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "Dummy backend not available")
backend:set_device_name("Sine Wave 1K, 1/3 Oct")

local session = create_session(os.getenv("TUNER_WORK") .. "/session", "session", 48000)
assert(session, "Session not created")
local bus = session:new_audio_route(1, 1, nil, 1, "tuned", ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order):front()

local uri = "https://tonewise.org/plugins/tuner"
local plugin = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Tuner not instantiated")
assert(bus:add_processor_by_index(plugin, 0, nil, true) == 0, "Tuner not added to the bus")
plugin:activate()
local instance = plugin:to_insert():plugin(0)
print("TUNER INSTANTIATED " .. instance:name() .. " " .. instance:unique_id())

bus:input():audio(0):disconnect_all()
assert(bus:input():audio(0):connect("system:capture_1") == 0, "Bus input not connected")
ARDOUR.LuaAPI.usleep(1000000)
print(string.format("TUNER BUS PEAK %.1f dBFS", bus:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)))
-- The control ports in order: frequency, note, note_name, octave,
-- deviation, level, level_dbfs, status.
for n = 0, 7 do
    local value = ARDOUR.LuaAPI.get_processor_param(plugin, n, false)
    print(string.format("TUNER PORT %s %.3f", instance:parameter_label(n + 2), value))
end

-- Tuner Precise's control ports, by Ardour's count of the plug-in's
-- controls (ports 2 on): 8 the reference, 9 to 13 the instrument's inputs
-- (tuning, capo, temperament, key, display), 14 to 17 its outputs.
local precise = ARDOUR.LuaAPI.new_plugin(session, "https://tonewise.org/plugins/tuner-precise",
                                         ARDOUR.PluginType.LV2, "")
assert(not precise:isnil(), "Tuner Precise not instantiated")
local preciseBus = session:new_audio_route(1, 1, nil, 1, "precise",
                                           ARDOUR.PresentationInfo.Flag.AudioBus,
                                           ARDOUR.PresentationInfo.max_order):front()
assert(preciseBus:add_processor_by_index(precise, 0, nil, true) == 0, "Tuner Precise not added")
precise:activate()
local preciseInstance = precise:to_insert():plugin(0)
local settings = os.getenv("TUNER_PRECISE_SETTINGS")
local control = 9
for value in settings:gmatch("%S+") do
    assert(ARDOUR.LuaAPI.set_processor_param(precise, control, tonumber(value)), "Not set: " .. control)
    control = control + 1
end
preciseBus:input():audio(0):disconnect_all()
assert(preciseBus:input():audio(0):connect("system:capture_1") == 0, "Bus input not connected")
ARDOUR.LuaAPI.usleep(1000000)
for n = 8, 17 do
    local value = ARDOUR.LuaAPI.get_processor_param(precise, n, false)
    print(string.format("PRECISE PORT %s %.3f", preciseInstance:parameter_label(n + 2), value))
end

local directory = os.getenv("TUNER_WORK") .. "/session"
session:save_state("", false, false, false, false, false)
close_session()
session = load_session(directory, "session")
assert(session, "Session not loaded again")
local restored = session:route_by_name("precise"):nth_plugin(0)
assert(not restored:isnil(), "Tuner Precise not restored")
for n = 8, 13 do
    local value = ARDOUR.LuaAPI.get_processor_param(restored, n, false)
    print(string.format("RESTORED PORT %s %.3f", preciseInstance:parameter_label(n + 2), value))
end
