# How the project's libraries are declared and what each may include.
#
# Sources include headers by their repository paths ("pkg/IPackage.h",
# "zeblib/Result.h"). Instead of the repository root, each library exports an
# include tree of its own in the build folder that holds links to its folders
# alone, so a library sees only the headers of what it links: pkg, which
# links nothing of the job-bag library, cannot include "zeblib/...".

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
#                 [PUBLIC <dep>...] [PRIVATE <dep>...])
#
# Declares the target jobbags_<name>, used as jobbags::<name>, from the
# listed sources (relative to the calling folder), exposing <folder>'s headers.
function(zeb_add_library name type)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(target jobbags_${name})
  if(type STREQUAL "INTERFACE")
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(${target} ${type} ${ARG_SOURCES})
    set(scope PUBLIC)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE})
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
  if(ARG_FOLDER)
    zeb_expose_folders(${target} ${scope} ${ARG_FOLDER})
  endif()
endfunction()
