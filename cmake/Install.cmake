# What `cmake --install` puts in place. No installed file names the prefix, so it can be moved.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS jxhist EXPORT jxhist INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/jxhist TYPE INCLUDE)
if(TARGET keldrind)
  install(TARGETS keldrind)
endif()

# The CMake package. An application needs no other package, so the exported target is all of it.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/jxhist)
install(EXPORT jxhist NAMESPACE jxhist:: FILE jxhistConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(jxhistConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/jxhistConfigVersion.cmake DESTINATION ${package_dir})

# The pkg-config file, which finds the prefix from its own place.
file(RELATIVE_PATH pc_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_prefix ${pc_prefix})
file(RELATIVE_PATH pc_libdir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH pc_includedir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/jxhist.pc.in jxhist.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/jxhist.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
