# Shared by the scripts: where the build lives and how it is made.
BUILD_DIR="${TESSARY_BUILD_DIR:-build}"

# The web engine refuses its sandbox when it runs as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# The compiler cache lives outside the work tree and hashes paths relative to the checkout, so a
# fresh clone in another folder reuses what an earlier build compiled.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessary-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd -P)}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

build_project() {
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$BUILD_DIR"
}
