# Compiler cache and linker for every configuration.
#
# ccache runs with the source folder as its base folder, so paths inside the checkout reach the
# compiler relative to the build folder and a fresh clone in another folder hits the entries an
# earlier clone stored. The cache lives in the user's default cache folder (~/.cache/ccache),
# so a machine keeps it from one clone to the next; its size is capped.
option(VT_USE_CCACHE "Compile through ccache when it is installed" ON)
find_program(VT_CCACHE ccache)
if(VT_USE_CCACHE AND VT_CCACHE)
  set(_vt_ccache_env
    CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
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
  message(STATUS "Compiler cache: ${VT_CCACHE} (base folder ${CMAKE_SOURCE_DIR})")
endif()

# mold links the test executables several times faster than GNU ld.
find_program(VT_MOLD mold)
if(VT_MOLD)
  add_link_options(-fuse-ld=mold)
  message(STATUS "Linker: ${VT_MOLD}")
endif()
