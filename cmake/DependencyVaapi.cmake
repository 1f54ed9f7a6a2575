# VA-API from Debian (libva-dev, with its DRM display): the graphics device and video-memory
# surfaces of the hardware codec, on a render node under /dev/dri.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VAAPI REQUIRED IMPORTED_TARGET libva libva-drm)
