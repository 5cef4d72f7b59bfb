-- Creates a session with one 12-channel audio track that feeds the master bus through the plug-in,
-- bypasses the panner so that the plug-in's two outputs reach the master as they are, sets the
-- plug-in's parameters and saves. The regions are added to the saved file afterwards.
-- Usage: luasession make_session.lua FOLDER NAME RATE TYPE PLUGIN [PARAMETER=INDEX/COUNT ...]
--   TYPE: LV2 or VST3; PLUGIN: name or URI; a choice parameter is set to choice INDEX of COUNT.
local folder, name, rate, ptype, pname = arg[1], arg[2], tonumber(arg[3]), arg[4], arg[5]
local channels = 12

local function fail(message)
  print("FAIL: " .. message)
  os.exit(1)
end

AudioEngine:set_backend("None (Dummy)", "", "")
if not create_session(folder, name, rate) then fail("cannot create the session") end

local tracks = Session:new_audio_track(channels, 2, nil, 1, "Mix", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, false)
local track = tracks:front()
if not track then fail("no track") end
track:set_strict_io(true)

local audio = ARDOUR.DataType("audio")
local kind = ptype == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local proc = ARDOUR.LuaAPI.new_plugin(Session, pname, kind, "")
if proc:isnil() then fail("Ardour does not find the " .. ptype .. " plug-in " .. pname) end
if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("cannot add the plug-in") end
-- Strict I/O configures the insert 12 -> 12; the plug-in has two outputs.
if not track:customize_plugin_insert(proc, 1, ARDOUR.ChanCount(audio, 2), ARDOUR.ChanCount(audio, channels)) then
  fail("cannot configure the plug-in 12 in, 2 out")
end
local insert = proc:to_insert()
local plugin = insert:plugin(0)
-- Choices by position, mapped onto the range Ardour shows: VST3 parameters are normalised, LV2
-- parameters (patch properties, named "property-URI:id") keep their plain range.
local wanted = {}
for i = 6, #arg do
  local key, index, count = string.match(arg[i], "^([^=]+)=(%d+)/(%d+)$")
  if not key then fail("expected NAME=INDEX/COUNT, got " .. arg[i]) end
  wanted[key] = {tonumber(index), tonumber(count)}
end
local automatable = insert:to_automatable()
for _, param in ipairs(automatable:all_automatable_params():table()) do
  local control = automatable:automation_control(param, false)
  local name = control:name()
  for key, choice in pairs(wanted) do
    if name:lower() == key:lower() or name:sub(-#key - 1) == ":" .. key then
      local value = control:lower() + (control:upper() - control:lower()) * choice[1] / (choice[2] - 1)
      control:set_value(value, PBD.GroupControlDisposition.NoGroup)
      print(string.format("parameter %s = %g (range %g..%g)", name, control:get_value(), control:lower(), control:upper()))
      wanted[key] = nil
    end
  end
end
for key, _ in pairs(wanted) do fail("the plug-in has no parameter " .. key) end
-- An LV2 plug-in receives property changes as messages in its next process cycles, and only
-- then does its saved state hold them: let the engine run before the session is saved.
ARDOUR.LuaAPI.usleep(500000)
print(string.format("plug-in %s declares %d in, %d out", plugin:name(), insert:natural_input_streams():n_audio(),
                    insert:natural_output_streams():n_audio()))

-- The output and its connection to the master are made here, not left to the background thread.
local out = track:output()
while out:n_ports():n_audio() > 2 do
  if out:remove_port(out:audio(out:n_ports():n_audio() - 1), nil) ~= 0 then fail("cannot remove an output") end
end
local master = Session:master_out()
for c = 0, 1 do
  out:audio(c):disconnect_all()
  if out:audio(c):connect(master:input():audio(c):name()) ~= 0 then fail("cannot connect to the master") end
end
track:panner_shell():set_bypassed(true)

print(string.format("track %s: %d in, %d out", track:name(), track:n_inputs():n_audio(), track:n_outputs():n_audio()))
Session:save_state("", false, false, false, false, false)
close_session()
