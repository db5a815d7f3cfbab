#pragma once

// Desktop functions the rest of the program calls; linux/ implements them for X11 desktops.

// Starts Zelto with the session (an XDG autostart entry) or stops doing so.
void macAutorun(bool enable);
