# Compiler and linker options of each world.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_LINK_GROUP_USING_RESCAN "LINKER:--start-group" "LINKER:--end-group")
set(CMAKE_LINK_GROUP_USING_RESCAN_SUPPORTED ON)

find_program(CCACHE ccache)
foreach(language C CXX)
    if(CCACHE AND NOT CMAKE_${language}_COMPILER_LAUNCHER)
        # Through the environment, since Debian 12's ccache takes no settings on its command line.
        set(CMAKE_${language}_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
    endif()
endforeach()

# For our own code. The libraries are always optimised and never instrumented.
add_library(own_code INTERFACE)
target_include_directories(own_code INTERFACE src . ${PROJECT_BINARY_DIR})
target_compile_options(own_code INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers -fno-strict-aliasing)

if(FIRMWARE)
    # The compiler's Windows habits that UEFI does not share: bit-field layout, DLL imports, unwind tables, and stack
    # probes, which find no guard page to touch.
    add_compile_options(-mno-ms-bitfields -fno-asynchronous-unwind-tables -ffunction-sections -mno-stack-arg-probe)
    add_compile_definitions(_CRTIMP= __USE_MINGW_ANSI_STDIO=0)
    target_compile_options(own_code INTERFACE -Os $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>)
else()
    # The sanitizers' fixed shadow memory collides with position-independent executables on newer kernels.
    add_compile_options(-fno-pie)
    add_link_options(-no-pie -fuse-ld=lld)
    target_compile_options(own_code INTERFACE -Wno-c99-extensions -Wno-c99-designator -gline-tables-only)
    if(FLAVOUR STREQUAL "bench")
        target_compile_options(own_code INTERFACE -O2)
    else()
        set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
        target_compile_options(own_code INTERFACE ${sanitizers})
        target_link_options(own_code INTERFACE ${sanitizers})
    endif()
    if(FLAVOUR STREQUAL "fuzz")
        target_compile_options(own_code INTERFACE -O1 -fsanitize=fuzzer-no-link)
    endif()
endif()

# For the code that runs in the firmware, in both worlds.
set(FIRMWARE_CODE_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)

# The key mixed into the digest that stands in the password variable for each password. Changing it makes every stored
# password unusable, so a board keeps it from one firmware release to the next.
set(PASSWORD_DIGEST_KEY "Velk Setup password digest" CACHE STRING "Key of the stored password digests")
target_compile_definitions(own_code INTERFACE "PASSWORD_DIGEST_KEY=\"${PASSWORD_DIGEST_KEY}\"")

# SHA-256 digests (64 hexadecimal digits each) of two certificates that setup names when a key variable holds one.
set(KNOWN_CERTIFICATE_DIGESTS "" CACHE STRING "Two SHA-256 certificate digests, separated by a semicolon")
list(APPEND KNOWN_CERTIFICATE_DIGESTS "" "")
list(GET KNOWN_CERTIFICATE_DIGESTS 0 known_certificate_1)
list(GET KNOWN_CERTIFICATE_DIGESTS 1 known_certificate_2)
target_compile_definitions(own_code INTERFACE "KNOWN_CERTIFICATE_DIGEST_1=\"${known_certificate_1}\""
    "KNOWN_CERTIFICATE_DIGEST_2=\"${known_certificate_2}\"")

# The password with which the update utility locks console input while it flashes, where the firmware can lock it.
set(FLASH_INPUT_LOCK_PASSWORD "QuorTemKilp" CACHE STRING "Console-input lock password of the firmware update")
target_compile_definitions(own_code INTERFACE "FLASH_INPUT_LOCK_PASSWORD=u\"${FLASH_INPUT_LOCK_PASSWORD}\"")

# The firmware's build date, month/day/year, as the O.C. profile page shows it: the day of the configuration, or that of
# SOURCE_DATE_EPOCH for a reproducible build. The simulated world's builds carry one fixed day, so that the pictures of
# its tests stay alike from one day to the next. Only the sources that include the header see it change.
if(FIRMWARE)
    string(TIMESTAMP FIRMWARE_BUILD_DATE "%m/%d/%Y" UTC)
else()
    set(FIRMWARE_BUILD_DATE "12/18/2026")
endif()
configure_file(cmake/build_date.h.in ${PROJECT_BINARY_DIR}/generated/build_date.h @ONLY)
