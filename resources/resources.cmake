# What the driver shows: its strings, pictures and fonts.
file(GLOB string_files CONFIGURE_DEPENDS resources/strings/*.strings)
generate(pack_strings OUTPUT ${GENERATED}/strings.hpk ${GENERATED}/string_ids.h DEPENDS ${string_files}
    ARGS resources/strings --package ${GENERATED}/strings.hpk --header ${GENERATED}/string_ids.h)

# The built-in font: face 0 of Debian's WenQuanYi Micro Hei, cut down to what the texts need.
set(BUILT_IN_FONT ${GENERATED}/builtin_font.ttf)
generate(subset_font OUTPUT ${BUILT_IN_FONT} DEPENDS ${string_files}
    ARGS /usr/share/fonts/truetype/wqy/wqy-microhei.ttc resources/strings --output ${BUILT_IN_FONT})
