# What the driver shows: its strings, pictures and fonts.
# One font draws all nine languages: face 0 of Debian's WenQuanYi Micro Hei. The packers refuse a text that it
# cannot draw, and the driver carries it cut down to what the texts of the driver and of the board need.
set(SOURCE_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
file(GLOB string_files CONFIGURE_DEPENDS resources/strings/*.strings)
file(GLOB form_translations CONFIGURE_DEPENDS board/forms/*.strings)
generate(pack_strings OUTPUT ${GENERATED}/strings.hpk ${GENERATED}/string_ids.h DEPENDS ${string_files}
    ARGS resources/strings --font ${SOURCE_FONT} --package ${GENERATED}/strings.hpk --header ${GENERATED}/string_ids.h)

set(BUILT_IN_FONT ${GENERATED}/builtin_font.ttf)
generate(subset_font OUTPUT ${BUILT_IN_FONT} DEPENDS ${string_files} ${form_translations}
    ARGS ${SOURCE_FONT} resources/strings board/forms --output ${BUILT_IN_FONT})

# The front end's image package, drawn from SVG.
file(GLOB picture_files CONFIGURE_DEPENDS resources/pictures/*)
set(PICTURE_PACKAGE ${GENERATED}/pictures.pkg)
generate(pack_pictures OUTPUT ${PICTURE_PACKAGE} DEPENDS ${picture_files}
    ARGS resources/pictures/pictures.txt --output ${PICTURE_PACKAGE})
