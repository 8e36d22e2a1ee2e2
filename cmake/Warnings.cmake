# Compiler flags shared by every target of the project.
add_library(vexlo_flags INTERFACE)
if(MSVC)
  target_compile_options(vexlo_flags INTERFACE /W4 /utf-8)
  if(VEXLO_WERROR)
    target_compile_options(vexlo_flags INTERFACE /WX)
  endif()
else()
  target_compile_options(vexlo_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
  # Option structs are filled with designated initializers that leave the other members at their defaults.
  target_compile_options(vexlo_flags INTERFACE -Wno-missing-field-initializers)
  if(VEXLO_WERROR)
    target_compile_options(vexlo_flags INTERFACE -Werror)
  endif()
  if(VEXLO_FUZZ)
    # Everything the fuzz targets reach is instrumented for coverage and checked; libFuzzer's main is
    # linked into the targets alone.
    target_compile_options(vexlo_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-sanitize-recover=undefined -fno-sanitize=function
                                                 -fno-omit-frame-pointer -Wno-unknown-warning-option)
    target_link_options(vexlo_flags INTERFACE -fsanitize=address,undefined)
  elseif(VEXLO_SANITIZE)
    target_compile_options(vexlo_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
    target_link_options(vexlo_flags INTERFACE -fsanitize=address,undefined)
  endif()
endif()
