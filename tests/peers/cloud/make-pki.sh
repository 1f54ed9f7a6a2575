#!/bin/sh
# Makes the test PKI of the cloud stand-in into the folder given (normally <build>/test-pki):
#   ca.crt                  the CA that the stand-in and the client trust
#   server.crt, server.key  the stand-in's certificate for 127.0.0.1
#   client.crt, client.key  the hub's client certificate; the key is a traditional PEM RSA key
#                           encrypted with Triple-DES under the pass phrase in client.pass
#   untrusted.crt, .key     a server certificate for 127.0.0.1 from a CA nobody trusts
#   rogue-client.crt, .key  a client certificate from that untrusted CA (unencrypted key)
# Idempotent and safe to run from parallel test processes: the first one makes it, the others wait.
set -eu

target=${1:?usage: make-pki.sh <folder>}
. "$(dirname "$0")/../lib/pki.sh"
pki_begin "$target"

cat > server.ext <<'EXT'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
EXT
cat > client.ext <<'EXT'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = clientAuth
EXT

# The trusted CA and the one nobody trusts.
for ca in ca untrusted-ca; do
    rsa "$ca.key"
    openssl req -x509 -new -key "$ca.key" -sha256 -days "$days" -subj "/CN=Tessary test $ca" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -out "$ca.crt"
done

issue() { # name ca extfile subject
    rsa "$1.key"
    openssl req -new -key "$1.key" -subj "$4" -out "$1.csr"
    openssl x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -sha256 -days "$days" \
        -extfile "$3" -out "$1.crt" 2>/dev/null
}

issue server ca server.ext "/CN=127.0.0.1"
issue untrusted untrusted-ca server.ext "/CN=127.0.0.1"
issue client ca client.ext "/CN=Tessary test hub"
issue rogue-client untrusted-ca client.ext "/CN=Tessary rogue hub"

# The hub's key as deployments carry it: traditional PEM, Triple-DES, with a pass phrase.
openssl rand -hex 12 | tr -d '\n' > client.pass
openssl rsa -in client.key -traditional -des3 -passout file:client.pass -out client-encrypted.key 2>/dev/null
mv client-encrypted.key client.key

rm -f ./*.csr ./*.srl ./*.ext ca.key untrusted-ca.key
chmod 600 ./*.key client.pass
pki_finish
