# Shared by the scripts: where the build lives and how it is made.
BUILD_DIR="${TESSARY_BUILD_DIR:-build}"

# The web engine refuses its sandbox when it runs as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

build_project() {
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$BUILD_DIR"
}
