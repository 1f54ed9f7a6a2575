# simdjson 3 from Debian (libsimdjson-dev): the JSON text parser of the service's records, the
# shape JSON and the live commands. Only its error-code interface is used; nothing throws.
find_package(simdjson 3.0 REQUIRED CONFIG)
