# What the driver shows: its strings, pictures and fonts.
file(GLOB string_files CONFIGURE_DEPENDS resources/strings/*.strings)
generate(pack_strings OUTPUT ${GENERATED}/strings.hpk ${GENERATED}/string_ids.h DEPENDS ${string_files}
    ARGS resources/strings --package ${GENERATED}/strings.hpk --header ${GENERATED}/string_ids.h)

# The built-in font: face 0 of Debian's WenQuanYi Micro Hei, cut down to what the texts need.
set(BUILT_IN_FONT ${GENERATED}/builtin_font.ttf)
generate(subset_font OUTPUT ${BUILT_IN_FONT} DEPENDS ${string_files}
    ARGS /usr/share/fonts/truetype/wqy/wqy-microhei.ttc resources/strings --output ${BUILT_IN_FONT})

# The front end's image package, drawn from SVG.
file(GLOB picture_files CONFIGURE_DEPENDS resources/pictures/*)
set(PICTURE_PACKAGE ${GENERATED}/pictures.pkg)
generate(pack_pictures OUTPUT ${PICTURE_PACKAGE} DEPENDS ${picture_files}
    ARGS resources/pictures/pictures.txt --output ${PICTURE_PACKAGE})
