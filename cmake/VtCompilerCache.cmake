# Compiler cache and linker for every configuration.
#
# ccache runs with the source folder as its base folder, so paths inside the checkout reach the
# compiler relative to the build folder and a fresh clone in another folder hits the entries an
# earlier clone stored (a build tree placed otherwise beside its checkout reaches the sources by other
# paths, and so has entries of its own). The cache lives in the user's default cache folder
# (~/.cache/ccache), so a machine keeps it from one clone to the next; its size is capped.
option(VT_USE_CCACHE "Compile through ccache when it is installed" ON)
find_program(VT_CCACHE ccache)
if(VT_USE_CCACHE AND VT_CCACHE)
  set(_vt_ccache_env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,locale
    CCACHE_MAXSIZE=8G)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_vt_ccache_env} ${VT_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_vt_ccache_env} ${VT_CCACHE})
  # __FILE__ (test and log macros) names sources from the checkout's root, whether the compiler reaches
  # them by absolute path or by the relative one ccache passes on, so no clone's folder reaches the
  # preprocessed text.
  file(RELATIVE_PATH _vt_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  string(REGEX REPLACE "/+$" "" _vt_source_from_build "${_vt_source_from_build}")
  add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/= -fmacro-prefix-map=${_vt_source_from_build}/=)
  # Debug info (-g, the sanitizer trees' -g1) names the folder the compiler ran in, and ccache keys such a
  # compile by that folder as well, or an object stored by one tree would send another tree's debugger and
  # sanitizer reports into the first tree's folders. The build folder is mapped to "." (the sources are
  # named relative to it already), so those objects read the same in every clone and ccache, keying them by
  # the folder as mapped, shares them again. Only configurations with debug info take the option: it is
  # part of every compile's key.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _vt_config)
  if(" ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_vt_config}} ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${_vt_config}} "
     MATCHES " -g")
    add_compile_options(-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)
  endif()
  message(STATUS "Compiler cache: ${VT_CCACHE} (base folder ${CMAKE_SOURCE_DIR})")
endif()

# mold links the test executables several times faster than GNU ld.
find_program(VT_MOLD mold)
if(VT_MOLD)
  add_link_options(-fuse-ld=mold)
  message(STATUS "Linker: ${VT_MOLD}")
endif()

# moc through a cache of its own (cmake/moc_cache.py), kept beside the compiler cache: a fresh clone or
# build tree otherwise runs moc anew for every header with Qt objects, about half a second each, in every
# tree. Set on every target with the automatic moc once all targets are defined (Qt is found later).
option(VT_USE_MOC_CACHE "Run moc through the moc cache" ON)
find_program(VT_PYTHON3 NAMES python3 PATHS /usr/bin /bin NO_DEFAULT_PATH)
find_program(VT_PYTHON3 python3)
function(vt_moc_cache_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/vt-moc)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vt_moc_cache_below(${subdir})
  endforeach()
endfunction()
function(vt_moc_cache)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vt-moc CONTENT [=[#!/bin/sh
exec "@VT_PYTHON3@" "@CMAKE_SOURCE_DIR@/cmake/moc_cache.py" "@moc@" "@CMAKE_SOURCE_DIR@" "@CMAKE_BINARY_DIR@" \
  "${VT_MOC_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/morvella-moc}" "$@"
]=] @ONLY)
  file(CHMOD ${CMAKE_BINARY_DIR}/vt-moc PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  vt_moc_cache_below(${CMAKE_SOURCE_DIR})
  message(STATUS "moc cache: ${CMAKE_BINARY_DIR}/vt-moc")
endfunction()
if(VT_USE_MOC_CACHE AND VT_PYTHON3)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vt_moc_cache)
endif()
