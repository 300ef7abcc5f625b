# The Debian package of the Linux program: the binary, its desktop entry and AppStream metainfo,
# its icon in the hicolor sizes, its manual pages in English and French and its documents
# (copyright, changelog, the French guide to the Linux program), with
# the library dependencies computed by dpkg-shlibdeps. `cpack` in the build folder (or
# scripts/package-deb) writes dist/<name>_<version>_<arch>.deb; the version is the project's, and
# the changelog must have an entry for it. Two packings of one build are the same bytes when cpack
# runs under umask 022, as the scripts and tests run it: the folders that install makes and the
# archive members that cpack writes take their modes from the umask, which CMake cannot set.

include(GNUInstallDirs)
set(TAMBREL_PACKAGING ${CMAKE_CURRENT_LIST_DIR})

include(${TAMBREL_PACKAGING}/Icons.cmake)

install(TARGETS tambrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAMBREL_PACKAGING}/tambrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAMBREL_PACKAGING}/invalid.example.tambrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE TAMBREL_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT TAMBREL_DEB_ARCH)
  set(TAMBREL_DEB_ARCH amd64)
endif()
set(TAMBREL_DEB ${PROJECT_SOURCE_DIR}/dist/${PROJECT_NAME}_${PROJECT_VERSION}_${TAMBREL_DEB_ARCH}.deb
    CACHE INTERNAL "The Debian package that cpack makes")

# As Debian's own packages strip: the compilers' version strings go too.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
                  \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tambrel COMMAND_ERROR_IS_FATAL ANY)
endif()")

# Debian's documents and manual pages, compressed without a name or time stamp in the header.
set(TAMBREL_DOCS_DIR ${CMAKE_BINARY_DIR}/packaging/doc)
set(doc_files ${TAMBREL_DOCS_DIR}/changelog.gz ${TAMBREL_DOCS_DIR}/en/tambrel.1.gz ${TAMBREL_DOCS_DIR}/fr/tambrel.1.gz)
add_custom_command(
  OUTPUT ${doc_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMBREL_DOCS_DIR}/en ${TAMBREL_DOCS_DIR}/fr
  COMMAND ${CMAKE_COMMAND} -E copy ${TAMBREL_PACKAGING}/changelog ${TAMBREL_DOCS_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${TAMBREL_PACKAGING}/tambrel.1 ${TAMBREL_DOCS_DIR}/en/tambrel.1
  COMMAND ${CMAKE_COMMAND} -E copy ${TAMBREL_PACKAGING}/tambrel.fr.1 ${TAMBREL_DOCS_DIR}/fr/tambrel.1
  COMMAND gzip -n -9 -f ${TAMBREL_DOCS_DIR}/changelog ${TAMBREL_DOCS_DIR}/en/tambrel.1 ${TAMBREL_DOCS_DIR}/fr/tambrel.1
  DEPENDS ${TAMBREL_PACKAGING}/changelog ${TAMBREL_PACKAGING}/tambrel.1 ${TAMBREL_PACKAGING}/tambrel.fr.1
  COMMENT "Compressing the changelog and the manual pages"
  VERBATIM)
add_custom_target(tambrel_docs ALL DEPENDS ${doc_files})
set(TAMBREL_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
install(FILES ${TAMBREL_PACKAGING}/copyright ${TAMBREL_DOCS_DIR}/changelog.gz ${TAMBREL_PACKAGING}/LISEZMOI
        DESTINATION ${TAMBREL_DOC_DESTINATION})
install(FILES ${TAMBREL_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tambrel)
install(FILES ${TAMBREL_DOCS_DIR}/en/tambrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TAMBREL_DOCS_DIR}/fr/tambrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1)

# The changelog's newest entry names the version; the packing's time stamp is the build's
# (TAMBREL_SOURCE_DATE_EPOCH, from the same entry unless SOURCE_DATE_EPOCH said otherwise).
execute_process(COMMAND dpkg-parsechangelog -l ${TAMBREL_PACKAGING}/changelog -S Version
                OUTPUT_VARIABLE TAMBREL_CHANGELOG_Version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT TAMBREL_CHANGELOG_Version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/linux/changelog: its newest entry is ${TAMBREL_CHANGELOG_Version}, "
                      "the project is ${PROJECT_VERSION}")
endif()
configure_file(${TAMBREL_PACKAGING}/CPackOptions.cmake.in ${CMAKE_BINARY_DIR}/packaging/CPackOptions.cmake @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
# Where the program knows itself as the installed one (src/platform/qt/CMakeLists.txt).
set(CPACK_PACKAGING_INSTALL_PREFIX ${TAMBREL_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "always-on-top screen colour picker, in French")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tambrel keeps one small window above the others and reads the colour of\n"
    "the pixel under the pointer ten times a second. A colour on which the\n"
    "pointer rests is captured, to be copied to the clipboard as decimal RGB or\n"
    "hexadecimal #RRGGBB text.\n"
    "Its interface is in French.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tambrel developers <tambrel@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TAMBREL_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window is laid out for Arial, whose metrics Liberation Sans has (fontconfig maps the name):
# without it the captions are cut. Qt's translations give its own dialogs in the user's language.
# dpkg-shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackOptions.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${TAMBREL_PACKAGING}/CopyToDist.cmake)
set(CPACK_TAMBREL_DIST ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
