# Shared by the scripts: where the build lives and how it is made.
BUILD_DIR="${TESSARY_BUILD_DIR:-build}"

# The web engine refuses its sandbox when it runs as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# The compiler cache lives outside the work tree, so a fresh clone in another folder reuses what
# an earlier build compiled (the build itself makes ccache hash paths relative to the checkout).
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessary-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# build_project [target...]: the default build (the program, its libraries and the tests), and the
# named targets besides (scripts/bench: "benchmarks").
build_project() {
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
        cmake --build "$BUILD_DIR" --target all "$@"
}
