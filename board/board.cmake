# The reference board. Its library runs in both worlds; what lies in images/ is built into UEFI images only.
add_layer(board_code board USES common EXCEPT /board/images/)

file(GLOB form_files CONFIGURE_DEPENDS board/forms/*.forms)
generate(pack_forms OUTPUT ${GENERATED}/setup_data.bin DEPENDS ${form_files} ARGS board/forms --output ${GENERATED})

add_volume(${PROJECT_BINARY_DIR}/board.fv board/volume.txt)
