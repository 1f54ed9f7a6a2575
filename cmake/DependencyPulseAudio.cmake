# The PulseAudio client library (libpulse), through which the program sets the system's playback
# volume and mute. PipeWire's Pulse server speaks the same protocol.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PulseAudio REQUIRED IMPORTED_TARGET libpulse)
