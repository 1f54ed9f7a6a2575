# FFmpeg 5.1 from Debian (libavcodec, libavutil, libavformat): H.264 decoding of call video with
# a "vaapi" hardware device context in the RTC layer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec>=59 libavutil>=57 libavformat>=59)
