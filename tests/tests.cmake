# Tests are found by where they lie:
#   host/AREA/*.cpp      doctest cases, linked into test_AREA; host/support is shared by all
#   fuzz/NAME_fuzz.cpp   a fuzz target; CTest replays its kept inputs, which lie in fuzz/corpus/NAME
#   bench/NAME_bench.cpp a benchmark
#   qemu/test_*.py, tools/test_*.py   unittest modules
find_package(doctest REQUIRED)
include(doctest)

file(GLOB firmware_sources CONFIGURE_DEPENDS tests/firmware/*.cpp)
add_library(simulation OBJECT ${firmware_sources})
target_link_libraries(simulation PUBLIC board_code driver zlib)
add_custom_target(board_volume DEPENDS ${PROJECT_BINARY_DIR}/board.fv)
# A small volume signed by the build's key and by another one, for the tests of the update service's checks.
generate(sign_image OUTPUT ${GENERATED}/volume_fixture.h DEPENDS ${GENERATED}/image_key.h
    ARGS fixture ${IMAGE_SIGNING_KEY} ${PROJECT_BINARY_DIR}/keys/other_signing.pem ${GENERATED}/volume_fixture.h)
add_dependencies(simulation generated_headers)

file(GLOB support_sources CONFIGURE_DEPENDS tests/host/support/*.cpp)
add_library(test_support STATIC EXCLUDE_FROM_ALL ${support_sources})
target_link_libraries(test_support PUBLIC simulation doctest::doctest)

function(add_host_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE simulation)
    # Tests derive from the driver's classes, which carry no type information.
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
    add_dependencies(${name} board_volume)
endfunction()

if(FLAVOUR STREQUAL "bench")
    file(GLOB benchmarks CONFIGURE_DEPENDS tests/bench/*_bench.cpp)
    foreach(source ${benchmarks})
        get_filename_component(name ${source} NAME_WE)
        add_host_program(${name} ${source} tests/bench/bench.cpp)
        target_link_libraries(${name} PRIVATE test_support)
    endforeach()
    return()
endif()

add_library(fuzz_main OBJECT tests/fuzz/fuzz.cpp)
target_link_libraries(fuzz_main PRIVATE own_code)
file(GLOB fuzz_targets CONFIGURE_DEPENDS tests/fuzz/*_fuzz.cpp)
foreach(source ${fuzz_targets})
    get_filename_component(name ${source} NAME_WE)
    string(REPLACE _fuzz "" subject ${name})
    add_host_program(${name} ${source})
    target_link_libraries(${name} PRIVATE fuzz_main)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz.${subject} COMMAND ${name} -runs=0 ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${subject})
    set_tests_properties(fuzz.${subject} PROPERTIES LABELS host TIMEOUT 300)
endforeach()
if(FLAVOUR STREQUAL "fuzz")
    return()
endif()

file(GLOB areas CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/tests/host tests/host/*)
list(REMOVE_ITEM areas support)
foreach(area ${areas})
    file(GLOB sources CONFIGURE_DEPENDS tests/host/${area}/*.cpp)
    if(sources)
        add_host_program(test_${area} ${sources})
        target_link_libraries(test_${area} PRIVATE test_support)
        doctest_discover_tests(test_${area} TEST_PREFIX ${area}. ADD_LABELS 0 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            PROPERTIES LABELS host TIMEOUT 300)
    endif()
endforeach()

# Each test method is a test of its own, so that they run side by side.
function(add_python_tests folder label)
    file(GLOB modules CONFIGURE_DEPENDS tests/${folder}/test_*.py)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${modules})
    foreach(path ${modules})
        get_filename_component(module ${path} NAME_WE)
        file(STRINGS ${path} methods REGEX "^    def test_")
        list(TRANSFORM methods REPLACE "^    def test_([a-z0-9_]+).*" "\\1")
        foreach(method ${methods})
            add_test(NAME ${folder}.${method} COMMAND ${PYTHON} -B -m unittest ${module} -k *.test_${method}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/${folder})
            set_tests_properties(${folder}.${method} PROPERTIES LABELS ${label} TIMEOUT 900
                ENVIRONMENT PYTHONPATH=${PROJECT_SOURCE_DIR}/tools)
            # An emulated machine keeps a core busy, and the test beside it needs one too: so many run side by side
            # as there are pairs of cores, and none waits for its keys behind the others. Until a run has timed them,
            # they start before the host tests, which take a fraction of a second each and fill the gaps.
            if(label STREQUAL qemu)
                set_tests_properties(${folder}.${method} PROPERTIES PROCESSORS 2 COST 60)
            endif()
        endforeach()
    endforeach()
endfunction()

add_python_tests(tools host)
add_python_tests(qemu qemu)
