# The icon and the two pictures, drawn at build time by MakePictures.cpp, a small program built
# with the build machine's own compiler, into TAMBREL_PICTURES_DIR. Included by each backend that
# shows them, so the command sits beside the target that uses its files.

set(TAMBREL_PICTURES_DIR ${CMAKE_BINARY_DIR}/resources)
set(TAMBREL_PICTURES ${TAMBREL_PICTURES_DIR}/arrow.bmp ${TAMBREL_PICTURES_DIR}/palette.bmp
                     ${TAMBREL_PICTURES_DIR}/tambrel.ico)
if(CMAKE_CROSSCOMPILING)
  find_program(TAMBREL_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
else()
  set(TAMBREL_HOST_CXX ${CMAKE_CXX_COMPILER})
endif()
add_custom_command(
  OUTPUT ${TAMBREL_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMBREL_PICTURES_DIR}
  COMMAND ${TAMBREL_HOST_CXX} -std=c++17 -O1 -o ${TAMBREL_PICTURES_DIR}/make-pictures
          ${CMAKE_CURRENT_LIST_DIR}/MakePictures.cpp
  COMMAND ${TAMBREL_PICTURES_DIR}/make-pictures ${TAMBREL_PICTURES_DIR}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/MakePictures.cpp
  COMMENT "Drawing the icon and pictures"
  VERBATIM)
