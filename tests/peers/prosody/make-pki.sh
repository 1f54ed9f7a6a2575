#!/bin/sh
# Makes the test PKI of the XMPP test server into the folder given (normally <build>/test-pki-xmpp):
#   ca.crt                    the CA the client is told to trust
#   server.crt, server.key    the server's certificate for the test domain, its hub component
#                             and 127.0.0.1
#   wrong-name.crt, .key      a certificate of the same CA for another name only
# Idempotent and safe to run from parallel test processes: the first one makes it, the others wait.
set -eu

target=${1:?usage: make-pki.sh <folder> [domain]}
domain=${2:-xmpp.tessary.test}
. "$(dirname "$0")/../lib/pki.sh"
pki_begin "$target"

openssl genrsa -out ca.key 2048 2>/dev/null
openssl req -x509 -new -key ca.key -sha256 -days "$days" -subj "/CN=Tessary XMPP test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out ca.crt

issue() { # name subject-alt-names common-name
    cat > "$1.ext" <<EXT
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $2
EXT
    rsa "$1.key"
    openssl req -new -key "$1.key" -subj "/CN=$3" -out "$1.csr"
    openssl x509 -req -in "$1.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -sha256 -days "$days" \
        -extfile "$1.ext" -out "$1.crt" 2>/dev/null
}

issue server "DNS:$domain, DNS:hub.$domain, IP:127.0.0.1" "$domain"
issue wrong-name "DNS:elsewhere.test" "elsewhere.test"

rm -f ./*.csr ./*.srl ./*.ext ca.key
chmod 600 ./*.key
pki_finish
