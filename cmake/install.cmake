# Installs the header, both libraries, the man page, the licence, a CMake package and a pkg-config file.
include(CMakePackageConfigHelpers)

set(EFGCVT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/efgcvt)

install(TARGETS efgcvt efgcvt_static EXPORT efgcvtTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/efgcvt.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES man/efgcvt.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
# ecvt, fcvt and gcvt lead to the same page under a section of the library's own, so that
# the platform's pages of those names keep theirs: man 3efgcvt ecvt.
foreach(name IN ITEMS ecvt fcvt gcvt)
  file(WRITE ${PROJECT_BINARY_DIR}/man/${name}.3efgcvt ".so man3/efgcvt.3\n")
  install(FILES ${PROJECT_BINARY_DIR}/man/${name}.3efgcvt DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()

install(EXPORT efgcvtTargets NAMESPACE efgcvt:: DESTINATION ${EFGCVT_CMAKE_DIR})
configure_package_config_file(cmake/efgcvtConfig.cmake.in ${PROJECT_BINARY_DIR}/efgcvtConfig.cmake
  INSTALL_DESTINATION ${EFGCVT_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/efgcvtConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/efgcvtConfig.cmake ${PROJECT_BINARY_DIR}/efgcvtConfigVersion.cmake
  DESTINATION ${EFGCVT_CMAKE_DIR})

# The prefix is known for certain only when installing (cmake --install --prefix), so the
# pkg-config file is written then (cmake/pkg_config_file.cmake), with the prefix as given.
install(CODE "
  set(EFGCVT_PC_TEMPLATE [[${PROJECT_SOURCE_DIR}/cmake/efgcvt.pc.in]])
  set(EFGCVT_PC_FILE [[${PROJECT_BINARY_DIR}/efgcvt.pc]])
  set(EFGCVT_PC_DIRS LIBDIR [[${CMAKE_INSTALL_LIBDIR}]] INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
  set(PROJECT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
")
install(SCRIPT cmake/pkg_config_file.cmake)
install(FILES ${PROJECT_BINARY_DIR}/efgcvt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The licence beside the package's other documents. Under a parent project the docs
# directory is named after the parent, so the licence goes to one of the library's own.
if(PROJECT_IS_TOP_LEVEL)
  set(EFGCVT_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
else()
  set(EFGCVT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/efgcvt)
endif()
install(FILES LICENSE DESTINATION ${EFGCVT_DOC_DIR})
