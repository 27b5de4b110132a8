# Compiler flags for every target of this project. They are set for this
# folder and below, so a project that adds this one as a subfolder keeps its
# own flags.
add_compile_options(-Wall -Wextra)
if(ZEB_WERROR)
  add_compile_options(-Werror)
endif()

# At -O3, GCC 12 reports -Wrestrict and -Warray-bounds from inside
# libstdc++'s std::string and std::vector for plain code such as
# `"e" + std::to_string(i)` or a first emplace_back: false positives of that
# compiler, gone in GCC 13. Both warnings stay on in the -O2 and sanitizer
# builds, where they do not misfire.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options("$<$<CONFIG:Release>:-Wno-restrict;-Wno-array-bounds>")
endif()

if(ZEB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(ZEB_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ZEB_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
