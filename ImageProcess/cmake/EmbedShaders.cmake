# Writes OUTPUT, a C++ file holding every GLSL source of SHADER_DIR as a raw string literal:
#   common/preamble.glsl + <effect body> + common/entry.glsl makes each built-in fragment source;
#   filters/NN_*.glsl and transitions/NN_*.glsl fill their tables at index NN - 1;
#   background/*.glsl, passes/*.glsl and common/default_fragment.glsl are fragment bodies on the same
#   preamble;
#   common/default_vertex.glsl is a complete vertex source.
cmake_minimum_required(VERSION 3.25)

file(READ "${SHADER_DIR}/common/preamble.glsl" preamble)
file(READ "${SHADER_DIR}/common/entry.glsl" entry)

function(vt_literal out_var text)
  if(text MATCHES "\\)zqglsl\"")
    message(FATAL_ERROR "a shader contains the raw-string delimiter")
  endif()
  set(${out_var} "R\"zqglsl(${text})zqglsl\"" PARENT_SCOPE)
endfunction()

function(vt_fragment out_var file)
  file(READ "${file}" body)
  vt_literal(lit "${preamble}${body}${entry}")
  set(${out_var} "${lit}" PARENT_SCOPE)
endfunction()

set(code "// Generated from ImageProcess/shaders by EmbedShaders.cmake. Do not edit.\n")
string(APPEND code "#include \"ImageProcess/ZQShaderSources.h\"\n\nnamespace zqshaders {\n\n")

file(READ "${SHADER_DIR}/common/default_vertex.glsl" vertex)
vt_literal(lit "${vertex}")
string(APPEND code "const char* const kDefaultVertexSource = ${lit};\n\n")
vt_fragment(lit "${SHADER_DIR}/common/default_fragment.glsl")
string(APPEND code "const char* const kDefaultFragmentSource = ${lit};\n\n")

foreach(name fitted_frame frosted_glass gaussian composite)
  vt_fragment(lit "${SHADER_DIR}/background/${name}.glsl")
  string(APPEND code "const char* const kBackground_${name} = ${lit};\n\n")
endforeach()

foreach(name column_block_sum column_block_end_scan column_prefix_refine)
  vt_fragment(lit "${SHADER_DIR}/passes/${name}.glsl")
  string(APPEND code "const char* const kPass_${name} = ${lit};\n\n")
endforeach()

# Table of `size` entries (the last stays null); a file NN_name.glsl lands at index NN - 1.
function(vt_table out_var folder array size)
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last})
    set(entry_${i} "nullptr")
  endforeach()
  file(GLOB files "${SHADER_DIR}/${folder}/*.glsl")
  set(defs "")
  foreach(f ${files})
    get_filename_component(n "${f}" NAME_WE)
    if(NOT n MATCHES "^([0-9]+)_")
      message(FATAL_ERROR "${f}: a table shader is named NN_name.glsl")
    endif()
    math(EXPR idx "${CMAKE_MATCH_1} - 1")
    if(idx LESS 0 OR idx GREATER_EQUAL last)
      message(FATAL_ERROR "${f}: number outside the table")
    endif()
    vt_fragment(lit "${f}")
    string(APPEND defs "static const char* const k_${folder}_${n} = ${lit};\n\n")
    set(entry_${idx} "k_${folder}_${n}")
  endforeach()
  set(table "const char* const ${array}[${size}] = {\n")
  foreach(i RANGE ${last})
    string(APPEND table "    ${entry_${i}},\n")
  endforeach()
  string(APPEND table "};\n\n")
  set(${out_var} "${defs}${table}" PARENT_SCOPE)
endfunction()

vt_table(filters_code filters kFilterTable 29)
vt_table(transitions_code transitions kTransitionTable 60)
string(APPEND code "${filters_code}${transitions_code}}  // namespace zqshaders\n")

# Rewrite only on change, so an untouched shader set does not rebuild the library.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL code)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${code}")
