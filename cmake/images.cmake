# The UEFI images.
add_layer(runtime src/runtime USES common)
# Keeps the compiler from turning the body of memset into a call of memset.
target_compile_options(runtime PRIVATE -O2 -fno-builtin -fno-tree-loop-distribute-patterns)

# add_image(NAME APPLICATION|DRIVER SOURCES file... USES target...): NAME.efi, whose sources define ImageMain.
function(add_image name)
    cmake_parse_arguments(arg "APPLICATION;DRIVER" "" "SOURCES;USES" ${ARGN})
    set(subsystem 10)
    if(arg_DRIVER)
        set(subsystem 11)
    endif()
    add_executable(${name} ${arg_SOURCES})
    add_dependencies(${name} generated_headers)
    set_target_properties(${name} PROPERTIES SUFFIX .efi)
    target_compile_options(${name} PRIVATE ${FIRMWARE_CODE_OPTIONS})
    target_link_libraries(${name} PRIVATE ${arg_USES} "$<LINK_LIBRARY:WHOLE_ARCHIVE,runtime>" common -lmingwex -lgcc)
    target_link_options(${name} PRIVATE -nostdlib -s
        LINKER:--subsystem,${subsystem},-e,ImageEntry,--gc-sections,--dynamicbase,--no-insert-timestamp
        LINKER:--disable-auto-import,-Map,${name}.map)
endfunction()
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED ON)

# The firmware publishes a PE resource of type HII as the package list of the image.
file(CONFIGURE OUTPUT ${GENERATED}/strings.rc CONTENT "1 HII \"strings.hpk\"\n")
add_custom_command(OUTPUT ${GENERATED}/strings.obj DEPENDS ${GENERATED}/strings.hpk WORKING_DIRECTORY ${GENERATED}
    COMMAND x86_64-w64-mingw32-windres --preprocessor=cat strings.rc strings.obj)

add_image(SetupDxe DRIVER SOURCES src/main.cpp ${GENERATED}/strings.obj USES driver)
# Only the test build of the board's volume carries these.
add_image(NetworkCheckDxe DRIVER SOURCES src/network_check_main.cpp USES driver)
add_image(SetupServicesCheckDxe DRIVER SOURCES src/setup_services_check_main.cpp USES common)

include(board/images.cmake)
