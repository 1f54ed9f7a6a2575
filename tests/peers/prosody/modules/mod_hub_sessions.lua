-- Tells the hub server when a hub's session ends, however it ends: a closed stream, a dropped
-- connection, a process that was killed. The server sends the hub server (the component named by
-- "hub_sessions_component") an unavailable presence from the session's full address, as it does
-- for an entity that was sent directed presence; the hub server then takes the hub out of its
-- workspace and tells the others there.
local st = require "util.stanza";

local component = module:get_option_string("hub_sessions_component", "hub." .. module.host);

module:hook("resource-unbind", function (event)
	local session = event.session;
	if not session.full_jid then return; end
	module:log("debug", "Session of %s ended, telling %s", session.full_jid, component);
	module:send(st.presence({ type = "unavailable", from = session.full_jid, to = component }));
end);
