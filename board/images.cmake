# The board's UEFI images.
add_image(board APPLICATION SOURCES board/images/board_main.cpp USES board_code)
embed_file(board BoardVolume ${PROJECT_BINARY_DIR}/board.fv)

# The same board with the test build of its volume, which the machine tests of the network client start.
add_volume(${PROJECT_BINARY_DIR}/test_board.fv board/volume.txt board/test_volume.txt)
add_image(test_board APPLICATION SOURCES board/images/board_main.cpp USES board_code)
embed_file(test_board BoardVolume ${PROJECT_BINARY_DIR}/test_board.fv)

# The stand-in operating system on the partitions of the demonstration disk that ./run attaches.
add_image(boot_target APPLICATION SOURCES board/images/boot_target_main.cpp)
