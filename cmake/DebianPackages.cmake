# Debian packages, one per install component, built by `cpack` (or the
# `package` target) from what `cmake --install` installs:
#   vornexa         component game         the game, its desktop entry, metainfo, icons, man page
#   libymmusic1     component library      the shared library
#   libymmusic-dev  component development  headers, pkg-config file, CMake package, the .so link
#   ymtool          component ymtool       the command-line tool
# Each folder names its component as the default for its install rules, so
# whatever a folder installs lands in its package.
set(VORNEXA_PACKAGE_COMPONENTS game library development ymtool)
set(VORNEXA_MAINTAINER "The Vornexa developers <developers@vornexa.example>")

# Every package carries the licence as a machine-readable copyright file and
# the project's changelog; only the packages install them.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is not the MIT licence text the packages' copyright file is made of")
endif()
set(holders "${CMAKE_MATCH_1}")
set(licence "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vornexa
Upstream-Contact: ${VORNEXA_MAINTAINER}

Files: *
Copyright: ${holders}
License: Expat
 ${licence}
")
set(package_of_game vornexa)
set(package_of_library libymmusic1)
set(package_of_development libymmusic-dev)
set(package_of_ymtool ymtool)
foreach(component ${VORNEXA_PACKAGE_COMPONENTS})
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_of_${component}} COMPONENT ${component} EXCLUDE_FROM_ALL)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package_of_${component}})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME vornexa)
set(CPACK_PACKAGE_VENDOR "The Vornexa developers")
set(CPACK_PACKAGE_CONTACT "${VORNEXA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${VORNEXA_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vornexa)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies on other packages come from the binaries; on our own library
# at exactly this version (the packages are built together). dpkg-shlibdeps
# runs in each package's staging folder and finds libymmusic.so.1 in the
# library's, beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../library/usr/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_GAME_DEPENDS library)
set(CPACK_COMPONENT_YMTOOL_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# Other programs built against libymmusic.so.1 need this version or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The staged files get what Debian expects of installed ones (see the script).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStaging.cmake)
set(CPACK_VORNEXA_STRIP ${CMAKE_STRIP})
# The library's package has the loader's cache refreshed through a trigger.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

set(library_text "libymmusic plays YM songs, register dumps of the YM2149 / AY-3-8910 sound
chip (YM2 to YM6, the sample-based MIX1, YMT1 and YMT2), plain or packed as
LHA \"-lh5-\" archive members, through a bit-exact model of the chip, and
streams them to the audio output.")
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_DESCRIPTION "sliding-block puzzle with chip music
Vornexa cuts a picture of 12 x 12 coloured cells into 36 blocks, shuffles
them and lifts one out; slide the others through the gap with the arrow keys
until the picture matches its target. Fifty pictures follow one another
while a chip-music song plays in a loop.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "YM2149 chip-music player library
${library_text}

This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "YM2149 chip-music player library - development files
${library_text}

This package holds the headers, the pkg-config file and the CMake package
for building programs against libymmusic.")
set(CPACK_DEBIAN_YMTOOL_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_YMTOOL_DESCRIPTION "command-line player of YM chip-music songs
ymtool shows the details of YM songs, renders them to WAV, FLAC or raw files
at any rate, in mono or stereo, plays them on the audio output, and packs or
unpacks songs as LHA \"-lh5-\" archives.
It plays through libymmusic.")

include(CPack)
