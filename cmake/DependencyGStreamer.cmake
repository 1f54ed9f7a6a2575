# GStreamer 1.22 from Debian: the media layer's capture, devices and, for calls, webrtcbin with
# its SDP library; libnice (its ICE agent, configured directly) and GIO (TURN over TCP and TLS).
# GST_USE_UNSTABLE_API is needed by the WebRTC library's headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GStreamer REQUIRED IMPORTED_TARGET
    gstreamer-1.0>=1.22 gstreamer-app-1.0 gstreamer-video-1.0 gstreamer-webrtc-1.0 gstreamer-sdp-1.0 nice gio-2.0)
