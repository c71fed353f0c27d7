set(GENERATED ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED})
file(GLOB TOOL_SOURCES CONFIGURE_DEPENDS tools/*.py)

# Debian's Python modules belong to this interpreter, which need not be the first on the path.
set(PYTHON /usr/bin/python3)

# Everything compiled waits for the headers that are added to this target.
add_custom_target(generated_headers)

# add_layer(NAME FOLDER [USES target...] [EXCEPT regex]): a library of all the sources below a folder.
function(add_layer name folder)
    cmake_parse_arguments(arg "" EXCEPT USES ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(arg_EXCEPT)
        list(FILTER sources EXCLUDE REGEX ${arg_EXCEPT})
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC own_code ${arg_USES})
        target_compile_options(${name} PRIVATE ${FIRMWARE_CODE_OPTIONS})
        add_dependencies(${name} generated_headers)
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE own_code ${arg_USES})
    endif()
endfunction()

# generate(TOOL OUTPUT file... ARGS argument... DEPENDS file...): runs tools/TOOL.py in the source folder.
function(generate tool)
    cmake_parse_arguments(arg "" "" "OUTPUT;ARGS;DEPENDS" ${ARGN})
    add_custom_command(OUTPUT ${arg_OUTPUT} COMMAND ${PYTHON} -B tools/${tool}.py ${arg_ARGS}
        DEPENDS ${arg_DEPENDS} ${TOOL_SOURCES} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
    set(headers ${arg_OUTPUT})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    if(headers)
        list(GET headers 0 first)
        get_filename_component(target ${first} NAME_WE)
        add_custom_target(${target}_header DEPENDS ${headers})
        add_dependencies(generated_headers ${target}_header)
    endif()
endfunction()

# embed_file(TARGET SYMBOL FILE): links the file in, from `const uint8_t SYMBOL[]` to `const uint8_t SYMBOLEnd[]`.
function(embed_file target symbol path)
    set(section ".section .note.GNU-stack, \"\", @progbits\n.section .rodata")
    if(FIRMWARE)
        set(section ".section .rdata, \"dr\"")
    endif()
    set(source ${GENERATED}/${target}_${symbol}.s)
    file(CONFIGURE OUTPUT ${source} CONTENT
        "${section}\n.balign 16\n.globl ${symbol}, ${symbol}End\n${symbol}:\n.incbin \"${path}\"\n${symbol}End:\n")
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${path}
        COMPILE_OPTIONS $<$<NOT:$<BOOL:${FIRMWARE}>>:-Wno-unused-command-line-argument>)
    target_sources(${target} PRIVATE ${source})
endfunction()

# add_volume(FILE MANIFEST...): packs a firmware volume from the manifests' files. The host cannot run images, so its
# volume holds none.
function(add_volume output)
    set(manifests ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifests})
    set(text "")
    foreach(manifest ${manifests})
        file(READ ${manifest} part)
        string(APPEND text "${part}\n")
    endforeach()
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REGEX MATCHALL "[^ :\n]+/[^ :\n]+" inputs "${text}")
    if(NOT FIRMWARE)
        list(FILTER inputs EXCLUDE REGEX "\\.efi$")
        set(without_images --without-images)
    endif()
    list(TRANSFORM inputs REPLACE "^build/" "${PROJECT_BINARY_DIR}/")
    generate(pack_volume OUTPUT ${output} DEPENDS ${manifests} ${inputs}
        ARGS ${manifests} --build ${PROJECT_BINARY_DIR} --output ${output} ${without_images})
endfunction()
