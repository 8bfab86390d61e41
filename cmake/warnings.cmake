# Compiler warnings for every native target, applied in one place after the
# folders have defined their targets (korvan_apply_warnings at the end of the
# top CMakeLists), so a folder's own CMakeLists never repeats them.
#
# -Wall -Wextra -Wpedantic go on everything. -Wshadow and -Wconversion go on the
# top folders listed below, those whose code builds clean under them; a new folder
# joins the lists once it does (-DKORVAN_WSHADOW_DIRS=... tries another list).
# Warnings are errors only with KORVAN_WERROR (CI's build), so a newer compiler
# on a user's machine never breaks their build.

option(KORVAN_WERROR "Treat compiler warnings as errors (CI)" OFF)
set(KORVAN_WARNINGS -Wall -Wextra -Wpedantic)
if(NOT DEFINED KORVAN_WSHADOW_DIRS)
  set(KORVAN_WSHADOW_DIRS host platform shell tools setup e2e)
endif()
if(NOT DEFINED KORVAN_WCONVERSION_DIRS)
  set(KORVAN_WCONVERSION_DIRS host platform shell tools setup e2e)
endif()

# The warning options for targets defined under the top folder `top`.
function(korvan_warning_options top out)
  set(opts ${KORVAN_WARNINGS})
  if(top IN_LIST KORVAN_WSHADOW_DIRS)
    list(APPEND opts -Wshadow)
  endif()
  if(top IN_LIST KORVAN_WCONVERSION_DIRS)
    list(APPEND opts -Wconversion)
  endif()
  if(KORVAN_WERROR)
    list(APPEND opts -Werror)
  endif()
  set(${out} ${opts} PARENT_SCOPE)
endfunction()

# Puts the warning options on every compiled target defined in `dir` and below.
function(korvan_apply_warnings dir)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  korvan_warning_options("${top}" opts)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${t} PRIVATE ${opts})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s IN LISTS subdirs)
    korvan_apply_warnings(${s})
  endforeach()
endfunction()
