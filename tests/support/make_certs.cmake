# Makes the test certificates with the openssl program:
#   cmake -DOPENSSL=<openssl> -DCONFIG=<test_certs.cnf> -DOUT=<folder> -P make_certs.cmake
# Two authorities, each with one server certificate for the service's host
# names, localhost and 127.0.0.1: "test" is trusted by the tests' sessions,
# "untrusted" is not. P-256 keys: quick to make and to use.
foreach(var OPENSSL CONFIG OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_certs.cmake needs -D${var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}")

function(make_authority prefix common_name)
  execute_process(
    COMMAND "${OPENSSL}" req -x509 -config "${CONFIG}" -extensions ca
            -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
            -keyout "${OUT}/${prefix}_ca.key" -out "${OUT}/${prefix}_ca.pem"
            -subj "/CN=${common_name}" -days 3650
    OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${OPENSSL}" req -new -config "${CONFIG}"
            -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
            -keyout "${OUT}/${prefix}_server.key"
            -out "${OUT}/${prefix}_server.csr" -subj "/CN=www.youtube.com"
    OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${OPENSSL}" x509 -req -in "${OUT}/${prefix}_server.csr"
            -CA "${OUT}/${prefix}_ca.pem" -CAkey "${OUT}/${prefix}_ca.key"
            -set_serial 2 -days 3650 -extfile "${CONFIG}" -extensions server
            -out "${OUT}/${prefix}_server.pem"
    OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${OUT}/${prefix}_server.csr")
endfunction()

make_authority(test "titulky test CA")
make_authority(untrusted "titulky untrusted CA")
