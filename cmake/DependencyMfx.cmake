# The Intel Media SDK dispatcher from Debian (libmfx-dev): sessions, decode and encode of the
# hardware H.264 codec under hwcodec/. It loads the vendor's runtime for the graphics hardware.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MFX REQUIRED IMPORTED_TARGET libmfx>=1.7)
