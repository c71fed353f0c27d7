# The board's UEFI images.
add_image(board APPLICATION SOURCES board/images/board_main.cpp USES board_code)
embed_file(board BoardVolume ${PROJECT_BINARY_DIR}/board.fv)
