# What the driver shows: its strings, pictures and fonts.
file(GLOB string_files CONFIGURE_DEPENDS resources/strings/*.strings)
generate(pack_strings OUTPUT ${GENERATED}/strings.hpk ${GENERATED}/string_ids.h DEPENDS ${string_files}
    ARGS resources/strings --package ${GENERATED}/strings.hpk --header ${GENERATED}/string_ids.h)
