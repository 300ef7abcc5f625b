# Run by CPack once the package is made: the package goes to dist/, beside the sources.
file(COPY ${CPACK_PACKAGE_FILES} DESTINATION ${CPACK_TAMBREL_DIST})
foreach(package ${CPACK_PACKAGE_FILES})
  get_filename_component(name ${package} NAME)
  message(STATUS "Package: ${CPACK_TAMBREL_DIST}/${name}")
endforeach()
