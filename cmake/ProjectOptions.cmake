# Compiler flags for every target of this project. They are set for this
# folder and below, so a project that adds this one as a subfolder keeps its
# own flags.
add_compile_options(-Wall -Wextra)
if(ZEB_WERROR)
  add_compile_options(-Werror)
endif()

if(ZEB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(ZEB_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
