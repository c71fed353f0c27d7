# The reference board. Its library runs in both worlds; what lies in images/ is built into UEFI images only.
add_layer(board_code board USES common EXCEPT /board/images/)
target_sources(board_code PRIVATE ${PICTURE_PACKAGE})
embed_file(board_code BoardPictures ${PICTURE_PACKAGE})

# The board's forms, as the package lists that its driver publishes, and the setup data made from those very packages.
file(GLOB form_files CONFIGURE_DEPENDS board/forms/*.forms board/forms/*.strings)
generate(pack_forms OUTPUT ${GENERATED}/board_forms.hpk ${GENERATED}/board_forms.h DEPENDS ${form_files}
    ARGS board/forms --font ${SOURCE_FONT} --packages ${GENERATED}/board_forms.hpk --header ${GENERATED}/board_forms.h)
generate(pack_setup_data OUTPUT ${GENERATED}/setup_data.bin DEPENDS ${GENERATED}/board_forms.hpk board/setup_data.txt
    ARGS ${GENERATED}/board_forms.hpk --description board/setup_data.txt --output ${GENERATED}/setup_data.bin)

# The logos, our own artwork, rendered from SVG into what the engine decodes.
generate(render_picture OUTPUT ${GENERATED}/post_logo.bmp DEPENDS board/logos/post_logo.svg
    ARGS board/logos/post_logo.svg ${GENERATED}/post_logo.bmp --width 240)
generate(render_picture OUTPUT ${GENERATED}/boot_logo.jpg DEPENDS board/logos/boot_logo.svg
    ARGS board/logos/boot_logo.svg ${GENERATED}/boot_logo.jpg --width 400)

add_volume(${PROJECT_BINARY_DIR}/board.fv board/volume.txt)
