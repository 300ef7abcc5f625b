# The icon and the two pictures, drawn at build time into TAMBREL_PICTURES_DIR. Included by each
# backend that shows them, so the commands sit beside the target that uses their files.
#
# The two pictures come from MakePictures.cpp, a small program built with the build machine's own
# compiler. The icon comes from the SVG drawings in icon/, rendered by rsvg-convert into
# icon/tambrel-<size>.png for each of TAMBREL_ICON_SIZES: a size with a drawing of its own on its
# pixel grid (icon/tambrel-<size>.svg) is rendered from it, every other one from the scalable
# drawing icon/tambrel.svg, so that no size is an enlargement of another.

set(TAMBREL_PICTURES_DIR ${CMAKE_BINARY_DIR}/resources)
set(TAMBREL_PICTURES ${TAMBREL_PICTURES_DIR}/arrow.bmp ${TAMBREL_PICTURES_DIR}/palette.bmp)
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
  COMMENT "Drawing the pictures"
  VERBATIM)

set(TAMBREL_ICON_SOURCES ${CMAKE_CURRENT_LIST_DIR}/icon)
set(TAMBREL_ICON_SIZES 16 20 22 24 32 40 48 64 128 256)
find_program(TAMBREL_RSVG_CONVERT rsvg-convert REQUIRED)
# Globbed so that a drawing added for a size is used from the next build on.
file(GLOB TAMBREL_ICON_DRAWINGS CONFIGURE_DEPENDS ${TAMBREL_ICON_SOURCES}/tambrel-*.svg)
foreach(size ${TAMBREL_ICON_SIZES})
  set(drawing ${TAMBREL_ICON_SOURCES}/tambrel-${size}.svg)
  if(NOT drawing IN_LIST TAMBREL_ICON_DRAWINGS)
    set(drawing ${TAMBREL_ICON_SOURCES}/tambrel.svg)
  endif()
  set(TAMBREL_ICON_${size} ${TAMBREL_PICTURES_DIR}/icon/tambrel-${size}.png)
  add_custom_command(
    OUTPUT ${TAMBREL_ICON_${size}}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMBREL_PICTURES_DIR}/icon
    COMMAND ${TAMBREL_RSVG_CONVERT} --width ${size} --height ${size} --output ${TAMBREL_ICON_${size}} ${drawing}
    DEPENDS ${drawing}
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
endforeach()
