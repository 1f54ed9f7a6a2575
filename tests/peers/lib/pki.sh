# What the scripts that make a test PKI share; sourced by them, after `set -eu`.
#
#   pki_begin <folder>   returns only to the first of parallel callers while the folder is not
#                        made yet (the others wait for it, then end), inside a fresh working folder
#   pki_finish           puts that folder in place as <folder>, marked complete

pki_begin() {
    mkdir -p "$(dirname "$1")"
    # Absolute, because the work happens inside a temporary folder.
    pki_target=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

    exec 9>"$pki_target.lock"
    flock 9
    if [ -f "$pki_target/complete" ]; then
        exit 0
    fi

    pki_work=$(mktemp -d "$pki_target.tmp.XXXXXX")
    trap 'rm -rf "$pki_work"' EXIT
    cd "$pki_work"
}

pki_finish() {
    touch complete
    rm -rf "$pki_target"
    mv "$pki_work" "$pki_target"
    trap - EXIT
}

days=3650
# Keys are made quietly; openssl's progress goes nowhere useful in a test log.
rsa() { openssl genrsa -out "$1" 2048 2>/dev/null; }
