# How the project's libraries are declared, what each may include, and how
# the installed ones are packaged.
#
# Sources include headers by their repository paths ("pkg/IPackage.h",
# "zeblib/Result.h"). Instead of the repository root, each library exports an
# include tree of its own in the build folder that holds links to its folders
# alone, so a library sees only the headers of what it links: pkg, which
# links nothing of the job-bag library, cannot include "zeblib/...". Installed
# headers keep the same paths below include/jobbags.
include(GNUInstallDirs)

set(ZEB_INCLUDE_PREFIX ${CMAKE_INSTALL_INCLUDEDIR}/jobbags)
set(ZEB_PKGCONFIG_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/jobbags-library.pc.in)

# zeb_expose_folders(<target> <INTERFACE|PUBLIC> <folder>...): gives <target>
# and whoever links it the headers of the named repository folders, by their
# repository paths.
function(zeb_expose_folders target scope)
  set(tree ${PROJECT_BINARY_DIR}/include-trees/${target})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${tree}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${tree}>)
endfunction()

# zeb_add_library(<name> <STATIC|SHARED|OBJECT|INTERFACE>
#                 [FOLDER <folder>] [SOURCES <file>...]
#                 [PUBLIC <dep>...] [PRIVATE <dep>...] [INSTALL])
#
# Declares the target jobbags_<name>, used as jobbags::<name>, from the
# listed sources (relative to the calling folder), exposing <folder>'s headers.
# INSTALL installs the library, its headers and a pkg-config file, and puts
# it in the exported package configuration.
function(zeb_add_library name type)
  cmake_parse_arguments(ARG "INSTALL" "FOLDER;DESCRIPTION" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target jobbags_${name})
  if(type STREQUAL "INTERFACE")
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(${target} ${type} ${ARG_SOURCES})
    set(scope PUBLIC)
    # Static libraries are linked into the loadable plug-in module as well.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  add_library(jobbags::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  if(NOT type STREQUAL "OBJECT" AND NOT type STREQUAL "INTERFACE")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME jobbags_${name})
  endif()
  target_compile_features(${target} ${scope} cxx_std_20)
  target_link_libraries(${target} ${scope} ${ARG_PUBLIC})
  if(ARG_PRIVATE)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE})
  endif()
  if(ARG_FOLDER)
    zeb_expose_folders(${target} ${scope} ${ARG_FOLDER})
  endif()
  if(ARG_INSTALL AND ZEB_INSTALL)
    zeb_install_library(${name} FOLDER ${ARG_FOLDER} DESCRIPTION "${ARG_DESCRIPTION}")
  endif()
endfunction()

# The pkg-config name of a library dependency, or nothing for one that needs none.
function(zeb_pkgconfig_name dep out)
  if(dep MATCHES "^jobbags::(.*)$")
    set(${out} "jobbags-${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(dep STREQUAL "ZLIB::ZLIB")
    set(${out} zlib PARENT_SCOPE)
  elseif(dep STREQUAL "EXPAT::EXPAT")
    set(${out} expat PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Installs jobbags_<name> with the headers of <folder> and a pkg-config file
# jobbags-<name>.pc. The libraries are static, so the file names every
# library they need under Requires: a plain `pkg-config --libs` links.
function(zeb_install_library name)
  cmake_parse_arguments(ARG "" "FOLDER;DESCRIPTION" "" ${ARGN})
  set(target jobbags_${name})
  install(TARGETS ${target} EXPORT jobbagsTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${ZEB_INCLUDE_PREFIX})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/ DESTINATION ${ZEB_INCLUDE_PREFIX}/${ARG_FOLDER}
    FILES_MATCHING PATTERN "*.h")

  get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  set(requires "")
  set(extra_libs "")
  foreach(dep IN LISTS deps)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
    zeb_pkgconfig_name("${dep}" pc)
    if(pc)
      list(APPEND requires ${pc})
    elseif(dep STREQUAL "Threads::Threads")
      list(APPEND extra_libs -pthread)
    elseif(dep STREQUAL "${CMAKE_DL_LIBS}" AND dep)
      list(APPEND extra_libs -l${dep})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_DUPLICATES extra_libs)
  list(JOIN requires " " PC_REQUIRES)
  list(JOIN extra_libs " " PC_EXTRA_LIBS)
  set(PC_NAME jobbags-${name})
  set(PC_LIBRARY jobbags_${name})
  set(PC_DESCRIPTION "${ARG_DESCRIPTION}")
  # Relative to the file itself, so that an install moved with --prefix still reads right.
  file(RELATIVE_PATH PC_PREFIX_FROM_PCFILEDIR /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" PC_PREFIX_FROM_PCFILEDIR "${PC_PREFIX_FROM_PCFILEDIR}")
  configure_file(${ZEB_PKGCONFIG_TEMPLATE} ${PROJECT_BINARY_DIR}/pkgconfig/${PC_NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${PC_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# The package configuration for find_package(jobbags CONFIG): every installed
# library as jobbags::<name>, with its include folder, C++20 and its
# dependencies.
function(zeb_install_package_config)
  include(CMakePackageConfigHelpers)
  set(dir ${CMAKE_INSTALL_LIBDIR}/cmake/jobbags)
  install(EXPORT jobbagsTargets NAMESPACE jobbags:: DESTINATION ${dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/jobbagsConfig.cmake.in
    ${PROJECT_BINARY_DIR}/jobbagsConfig.cmake INSTALL_DESTINATION ${dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/jobbagsConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/jobbagsConfig.cmake ${PROJECT_BINARY_DIR}/jobbagsConfigVersion.cmake
    DESTINATION ${dir})
endfunction()
