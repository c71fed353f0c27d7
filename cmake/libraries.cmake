# The third-party libraries, built for both worlds from the same sources. None of them is in the repository.
set(cache_home $ENV{XDG_CACHE_HOME})
if(NOT cache_home)
    set(cache_home $ENV{HOME}/.cache)
endif()
set(sources ${cache_home}/velk-setup/sources)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch-sources ${sources} COMMAND_ERROR_IS_FATAL ANY)

set(config ${PROJECT_SOURCE_DIR}/cmake/library_config)

# Holds links to single headers, since the cross compiler must not see the rest of /usr/include.
set(headers ${PROJECT_BINARY_DIR}/library_headers)
file(MAKE_DIRECTORY ${headers})

function(add_third_party name folder)
    cmake_parse_arguments(arg "" "" "SOURCES;INCLUDES;DEFINES;USES" ${ARGN})
    list(TRANSFORM arg_SOURCES PREPEND ${folder}/)
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} SYSTEM PUBLIC ${config} ${headers} ${arg_INCLUDES})
    target_compile_definitions(${name} PRIVATE NDEBUG ${arg_DEFINES})
    target_compile_options(${name} PRIVATE -O2 -w)
    target_link_libraries(${name} PUBLIC ${arg_USES})
    if(FIRMWARE)
        # The mathematics that the libraries call comes from mingw's extras, which must follow them on the line.
        target_link_libraries(${name} PUBLIC -lmingwex -lgcc)
    endif()
endfunction()

# The C files that a library's own Makefile.sources lists under a variable.
function(read_source_list result makefile variable)
    file(READ ${makefile} text)
    # A list may open the file, so every line is made to follow a line break.
    string(PREPEND text "\n")
    string(REGEX MATCH "\n${variable} =[^$]*" list "${text}")
    string(REGEX MATCHALL "[-a-z0-9]+\\.c" list "${list}")
    set(${result} ${list} PARENT_SCOPE)
endfunction()

add_library(zlib INTERFACE)
target_link_libraries(zlib INTERFACE -l:libz.a)

add_library(uthash INTERFACE)
file(CREATE_LINK /usr/include/uthash.h ${headers}/uthash.h SYMBOLIC)
target_include_directories(uthash SYSTEM INTERFACE ${headers})

foreach(header LzmaDec.h Types.h)
    file(CREATE_LINK /usr/include/lzma/${header} ${headers}/${header} SYMBOLIC)
endforeach()
add_third_party(lzma /usr/include/lzma SOURCES LzmaDec.c)

set(png ${sources}/libpng-1.6.39)
file(CREATE_LINK ${png}/scripts/pnglibconf.h.prebuilt ${headers}/pnglibconf.h SYMBOLIC)
set(png_sources png.c pngerror.c pngget.c pngmem.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c)
if(NOT FIRMWARE)
    # The tests write their screenshots with it.
    list(APPEND png_sources pngwio.c pngwrite.c pngwtran.c pngwutil.c)
endif()
add_third_party(png ${png} SOURCES ${png_sources} INCLUDES ${png} USES zlib)

set(freetype ${sources}/freetype-2.12.1)
add_third_party(freetype ${freetype}/src INCLUDES ${freetype}/include DEFINES FT2_BUILD_LIBRARY
    SOURCES base/ftbase.c base/ftbitmap.c base/ftdebug.c base/ftinit.c base/ftmm.c base/ftsynth.c base/ftsystem.c
        sfnt/sfnt.c smooth/smooth.c truetype/truetype.c)
target_compile_definitions(freetype PUBLIC
    "FT_CONFIG_MODULES_H=<freetype_modules.h>" "FT_CONFIG_OPTIONS_H=<freetype_options.h>")

set(pixman ${sources}/pixman-0.42.2/pixman)
block()
    set(PIXMAN_VERSION_MAJOR 0)
    set(PIXMAN_VERSION_MINOR 42)
    set(PIXMAN_VERSION_MICRO 2)
    configure_file(${pixman}/pixman-version.h.in ${headers}/pixman-version.h @ONLY)
endblock()
read_source_list(pixman_sources ${pixman}/Makefile.sources libpixman_sources)
add_third_party(pixman ${pixman} SOURCES ${pixman_sources} pixman-sse2.c INCLUDES ${pixman}
    DEFINES PACKAGE=pixman PIXMAN_NO_TLS USE_SSE2 HAVE_BUILTIN_CLZ)

set(cairo ${sources}/cairo-1.16.0/src)
read_source_list(cairo_sources ${cairo}/Makefile.sources cairo_sources)
add_third_party(cairo ${cairo} SOURCES ${cairo_sources} cairo-ft-font.c INCLUDES ${cairo} USES pixman freetype
    DEFINES CAIRO_NO_MUTEX HAVE_STDINT_H HAVE_UINT64_T HAVE___UINT128_T SIZEOF_VOID_P=8 HAVE_CXX11_ATOMIC_PRIMITIVES
        SIZEOF_INT=4 SIZEOF_LONG=__SIZEOF_LONG__ SIZEOF_LONG_LONG=8)
target_compile_definitions(cairo PUBLIC CAIRO_WIN32_STATIC_BUILD)
