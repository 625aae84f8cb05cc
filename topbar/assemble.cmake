# Puts one form of the extension together: its head (the shell's imports),
# the shared body and its tail (the form's entry), with the program's
# version filled in, and its metadata.json marked for the form's shells.
#   cmake -DSOURCE=topbar -DFORM=43|45 -DVERSION=x.y.z -DUUID=... -DOUTPUT=folder -P assemble.cmake
if(FORM STREQUAL "43")
    set(TEMPELO_SHELL_VERSIONS "\"43\", \"44\"")
else()
    set(TEMPELO_SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\"")
endif()
set(TEMPELO_VERSION ${VERSION})
set(TEMPELO_EXTENSION_UUID ${UUID})
file(READ ${SOURCE}/head-${FORM}.js head)
file(READ ${SOURCE}/topbar.js body)
file(READ ${SOURCE}/tail-${FORM}.js tail)
string(CONFIGURE "${head}${body}${tail}" extension @ONLY)
file(MAKE_DIRECTORY ${OUTPUT})
file(WRITE ${OUTPUT}/extension.js.new "${extension}")
file(COPY_FILE ${OUTPUT}/extension.js.new ${OUTPUT}/extension.js ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}/extension.js.new)
configure_file(${SOURCE}/metadata.json.in ${OUTPUT}/metadata.json @ONLY)
