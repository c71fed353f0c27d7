# The reference board. Its library runs in both worlds; what lies in images/ is built into UEFI images only.
add_layer(board_code board USES common EXCEPT /board/images/)
target_sources(board_code PRIVATE ${PICTURE_PACKAGE})
embed_file(board_code BoardPictures ${PICTURE_PACKAGE})

# The board's forms, as the package lists that its driver publishes, and the setup data made from those very packages.
file(GLOB form_files CONFIGURE_DEPENDS board/forms/*.forms board/forms/*.strings)
generate(pack_forms OUTPUT ${GENERATED}/board_forms.hpk ${GENERATED}/board_forms.h DEPENDS ${form_files}
    ARGS board/forms --font ${SOURCE_FONT} --packages ${GENERATED}/board_forms.hpk --header ${GENERATED}/board_forms.h)
# The form sender's form set: a driver's own, kept out of the board's setup and its setup data.
generate(pack_forms OUTPUT ${GENERATED}/sender_forms.hpk ${GENERATED}/sender_forms.h
    DEPENDS board/forms/sender/sender.forms ARGS board/forms/sender --packages ${GENERATED}/sender_forms.hpk
    --header ${GENERATED}/sender_forms.h --namespace board::sender)
# The health driver's configuration form set, opened from the driver-health page.
generate(pack_forms OUTPUT ${GENERATED}/health_forms.hpk ${GENERATED}/health_forms.h
    DEPENDS board/forms/health/health.forms ARGS board/forms/health --packages ${GENERATED}/health_forms.hpk
    --header ${GENERATED}/health_forms.h --namespace board::health)
generate(pack_setup_data OUTPUT ${GENERATED}/setup_data.bin DEPENDS ${GENERATED}/board_forms.hpk board/setup_data.txt
    ARGS ${GENERATED}/board_forms.hpk --description board/setup_data.txt --output ${GENERATED}/setup_data.bin)

# The logos, our own artwork, rendered from SVG into what the engine decodes.
generate(render_picture OUTPUT ${GENERATED}/post_logo.bmp DEPENDS board/logos/post_logo.svg
    ARGS board/logos/post_logo.svg ${GENERATED}/post_logo.bmp --width 240)
generate(render_picture OUTPUT ${GENERATED}/boot_logo.jpg DEPENDS board/logos/boot_logo.svg
    ARGS board/logos/boot_logo.svg ${GENERATED}/boot_logo.jpg --width 400)

# The key that this build signs the update drivers of its firmware images with: made in the build folder, never kept
# with the sources; the board verifies with its public half.
set(IMAGE_SIGNING_KEY ${PROJECT_BINARY_DIR}/keys/image_signing.pem)
generate(sign_image OUTPUT ${GENERATED}/image_key.h ARGS key ${IMAGE_SIGNING_KEY} ${GENERATED}/image_key.h)

# firmware_image(NAME FACTS): the manifest of an image's own files, its update driver and the facts that describe it
# as "model|version part 1|version part 2|date|version line". The driver itself is made by board/images.cmake.
function(firmware_image name facts)
    file(CONFIGURE OUTPUT ${GENERATED}/${name}_facts.txt CONTENT "${facts}")
    file(CONFIGURE OUTPUT ${GENERATED}/${name}.manifest CONTENT
        "97AF1D95-203C-42DE-8D6B-D13EB7E5A55A driver UpdateDxe pe32:build/${name}.signed.efi
5E2A7C41-8B0D-4F63-9A1E-3D7F6B2C9084 freeform FirmwareFacts raw:build/generated/${name}_facts.txt\n")
endfunction()
set(FIRMWARE_IMAGES UpdateDxe UpdateDxeNext UpdateDxeForeign)
firmware_image(UpdateDxe "VK-X570 Pro|10|00|01/01/2026|1.14.1030.2026")
# A newer release of the same board, and a release of another board, as capsules for the stick.
firmware_image(UpdateDxeNext "VK-X570 Pro|10|01|03/15/2027|1.15.1030.2027")
firmware_image(UpdateDxeForeign "VK-B550 Lite|20|03|02/02/2027|2.03.1030.2027")

add_volume(${PROJECT_BINARY_DIR}/board.fv board/volume.txt ${GENERATED}/UpdateDxe.manifest)

# The firmware update service that the update utility's Internet mode asks: a preview and a release host, the model
# name in the index file's name, and the DNS server used when the link offers none.
set(UPDATE_PREVIEW_HOST "preview.update.velk.invalid" CACHE STRING "host of the update service's preview index")
set(UPDATE_RELEASE_HOST "update.velk.invalid" CACHE STRING "host of the update service's release index")
set(UPDATE_INDEX_MODEL "VK-X570-Pro" CACHE STRING "the board's name in the update index file")
set(UPDATE_FALLBACK_DNS "9.9.9.9" CACHE STRING "DNS server used when the link names none")
if(NOT UPDATE_FALLBACK_DNS MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "UPDATE_FALLBACK_DNS must be an IPv4 address")
endif()
string(REPLACE "." "," fallback_dns_octets "${UPDATE_FALLBACK_DNS}")
target_compile_definitions(update PRIVATE "UPDATE_PREVIEW_HOST=\"${UPDATE_PREVIEW_HOST}\""
    "UPDATE_RELEASE_HOST=\"${UPDATE_RELEASE_HOST}\"" "UPDATE_INDEX_MODEL=\"${UPDATE_INDEX_MODEL}\""
    "UPDATE_FALLBACK_DNS=${fallback_dns_octets}")
