# The Intel Media SDK dispatcher from Debian (libmfx-dev): sessions, decode and encode of the
# hardware H.264 codec under hwcodec/. It loads the vendor's runtime for the graphics hardware.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MFX REQUIRED IMPORTED_TARGET libmfx>=1.7)
# The dispatcher's headers alone: the tests link our own dispatcher in place of the real one.
add_library(tessary_mfx_headers INTERFACE)
target_include_directories(tessary_mfx_headers INTERFACE ${MFX_INCLUDE_DIRS})
add_library(Tessary::MfxHeaders ALIAS tessary_mfx_headers)
