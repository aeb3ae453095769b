# Installs the header, both libraries, the man page, a CMake package and a pkg-config file.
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

# The .pc file finds its prefix from where it lies, so it holds wherever the tree is installed.
file(RELATIVE_PATH EFGCVT_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(EFGCVT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(EFGCVT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/efgcvt.pc.in ${PROJECT_BINARY_DIR}/efgcvt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/efgcvt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
