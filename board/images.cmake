# The board's UEFI images.
add_image(board APPLICATION SOURCES board/images/board_main.cpp USES board_code)
embed_file(board BoardVolume ${PROJECT_BINARY_DIR}/board.fv)

# The same board with the test build of its volume, which the machine tests of the network client start.
add_volume(${PROJECT_BINARY_DIR}/test_board.fv board/volume.txt board/test_volume.txt ${GENERATED}/UpdateDxe.manifest)
add_image(test_board APPLICATION SOURCES board/images/board_main.cpp USES board_code)
embed_file(test_board BoardVolume ${PROJECT_BINARY_DIR}/test_board.fv)

# The stand-in operating system on the partitions of the demonstration disk that ./run attaches.
add_image(boot_target APPLICATION SOURCES board/images/boot_target_main.cpp)

# The update drivers of the firmware images, signed with the build's key, and the capsules of the two releases that
# are not the running one.
foreach(name ${FIRMWARE_IMAGES})
    file(READ ${GENERATED}/${name}_facts.txt facts)
    add_image(${name} DRIVER SOURCES board/images/update_driver_main.cpp USES board_code)
    target_compile_definitions(${name} PRIVATE "FIRMWARE_FACTS=\"${facts}\"")
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}.signed.efi
        COMMAND ${PYTHON} -B tools/sign_image.py sign ${IMAGE_SIGNING_KEY} $<TARGET_FILE:${name}>
            ${PROJECT_BINARY_DIR}/${name}.signed.efi
        DEPENDS ${name} ${GENERATED}/image_key.h tools/sign_image.py WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endforeach()
# A release volume carries its signature, by the build's key, in a file of its own; the board flashes and starts
# only a volume whose signature holds.
foreach(release Next Foreign)
    add_volume(${PROJECT_BINARY_DIR}/release_${release}.unsigned.fv board/volume.txt
        ${GENERATED}/UpdateDxe${release}.manifest board/volume_signature.txt)
    generate(sign_image OUTPUT ${PROJECT_BINARY_DIR}/release_${release}.fv
        DEPENDS ${PROJECT_BINARY_DIR}/release_${release}.unsigned.fv ${GENERATED}/image_key.h
        ARGS volume ${IMAGE_SIGNING_KEY} ${PROJECT_BINARY_DIR}/release_${release}.unsigned.fv
            ${PROJECT_BINARY_DIR}/release_${release}.fv)
endforeach()
set(capsules ${PROJECT_BINARY_DIR}/capsules)
generate(pack_capsule OUTPUT ${capsules}/NEXT.CAP ${capsules}/NEXT.zip ${capsules}/index.txt
    DEPENDS ${PROJECT_BINARY_DIR}/release_Next.fv ${GENERATED}/UpdateDxeNext_facts.txt
    ARGS ${PROJECT_BINARY_DIR}/release_Next.fv --facts ${GENERATED}/UpdateDxeNext_facts.txt --output ${capsules}/NEXT)
generate(pack_capsule OUTPUT ${capsules}/FOREIGN.CAP ${capsules}/FOREIGN.zip ${capsules}/foreign_index.txt
    DEPENDS ${PROJECT_BINARY_DIR}/release_Foreign.fv ${GENERATED}/UpdateDxeForeign_facts.txt
    ARGS ${PROJECT_BINARY_DIR}/release_Foreign.fv --facts ${GENERATED}/UpdateDxeForeign_facts.txt
        --output ${capsules}/FOREIGN --index ${capsules}/foreign_index.txt)
add_custom_target(capsules ALL DEPENDS ${capsules}/NEXT.CAP ${capsules}/FOREIGN.CAP)
