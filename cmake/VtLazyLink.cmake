# Shared libraries with a C interface, loaded on their first call instead of as the process starts.
#
# A process maps every library it links, and everything those link, before main runs: Debian's FFmpeg
# brings about 130 libraries (network, disc and codec libraries among them), which cost each process about
# 80 ms to load and relocate, and 170 ms under AddressSanitizer, whether it decodes anything or not.
#
# vt_lazy_link_library(<name> <imported target>) makes a static library <name> that stands in for the
# imported target: the same include folders and compile options, and for each function the target's
# libraries export, a jump of the same name through a slot (hidden, so each shared library that links it
# keeps its own). Every slot starts at a stub that loads the libraries (core::LazyLibraries, by their
# sonames, as the dynamic loader would have) and points every slot at its function; the jumps pass the
# call on with its arguments untouched. The function list is read from the libraries themselves with nm
# when the project is configured. A missing library or function ends the process with its name, as the
# dynamic loader would have at start.
#
# The jumps are written for x86-64; elsewhere, or with VT_LAZY_LINK off, <name> links the libraries
# directly.
option(VT_LAZY_LINK "Load FFmpeg and libheif on their first call instead of at process start" ON)
if(VT_LAZY_LINK AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  enable_language(ASM)
endif()

function(vt_lazy_link_library name imported)
  add_library(${name} INTERFACE)
  get_target_property(includes ${imported} INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(options ${imported} INTERFACE_COMPILE_OPTIONS)
  get_target_property(libraries ${imported} INTERFACE_LINK_LIBRARIES)
  if(NOT VT_LAZY_LINK OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    target_link_libraries(${name} INTERFACE ${imported})
    return()
  endif()

  set(sonames "")
  set(functions "")
  set(library_of "")
  set(library_index 0)
  foreach(library IN LISTS libraries)
    if(NOT IS_ABSOLUTE "${library}" OR NOT EXISTS "${library}")
      message(FATAL_ERROR "vt_lazy_link_library: ${imported} names ${library}, which is not a library file")
    endif()
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${library}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
    string(REGEX MATCH "SONAME +([^\n ]+)" soname_line "${headers}")
    if(failed OR NOT CMAKE_MATCH_1)
      message(FATAL_ERROR "vt_lazy_link_library: no soname in ${library}")
    endif()
    list(APPEND sonames "${CMAKE_MATCH_1}")
    execute_process(COMMAND ${CMAKE_NM} -D --defined-only --format=posix "${library}"
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "vt_lazy_link_library: cannot list the symbols of ${library}")
    endif()
    string(REPLACE "\n" ";" symbols "${symbols}")
    foreach(line IN LISTS symbols)
      # "name[@@version] T address size": exported functions at their default version (what dlsym finds)
      # only. Data cannot be reached by a jump: code that needs a library's data links the library itself.
      if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@[^ ]*)? T ")
        list(APPEND functions "${CMAKE_MATCH_1}")
        list(APPEND library_of ${library_index})
      endif()
    endforeach()
    math(EXPR library_index "${library_index} + 1")
  endforeach()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${libraries})

  set(slots "${name}_slots")
  set(resolve "${name}_resolve")
  set(jumps "")
  set(stubs "")
  set(slot_values "")
  set(names "")
  set(index 0)
  foreach(function IN LISTS functions)
    string(APPEND jumps "    .p2align 3\n    .globl ${function}\n    .hidden ${function}\n"
           "    .type ${function}, @function\n${function}:\n    jmp *${slots}+${index}*8(%rip)\n"
           "    .size ${function}, .-${function}\n")
    string(APPEND stubs ".Lfirst${index}:\n    pushq $${index}\n    jmp .Lresolve\n")
    string(APPEND slot_values "    .quad .Lfirst${index}\n")
    string(APPEND names "    \"${function}\",\n")
    math(EXPR index "${index} + 1")
  endforeach()
  list(LENGTH functions count)
  list(JOIN library_of ", " library_of)
  list(TRANSFORM sonames PREPEND "\"")
  list(TRANSFORM sonames APPEND "\"")
  list(JOIN sonames ", " sonames)

  set(dir ${CMAKE_BINARY_DIR}/generated/${name})
  # The first call of a function comes to .Lresolve with the function's index pushed above its return
  # address. The argument registers (rdi, rsi, rdx, rcx, r8, r9, the vector count in rax, xmm0-7) are
  # kept across the loading and the stack is left as the caller made it, so that the jump to the
  # function passes the call on as it was made, arguments on the stack included. The stack is 16-byte
  # aligned at the call of the resolver: 8 past it at the jump, then the index, rbp, seven registers and
  # 128 bytes of vector registers.
  file(WRITE ${dir}/Jumps.S.new
       "# Generated by cmake/VtLazyLink.cmake from ${libraries}.\n"
       "    .section .note.GNU-stack,\"\",@progbits\n"
       "    .text\n${jumps}\n"
       "${stubs}"
       ".Lresolve:\n"
       "    pushq %rbp\n    movq %rsp, %rbp\n"
       "    pushq %rdi\n    pushq %rsi\n    pushq %rdx\n    pushq %rcx\n    pushq %r8\n    pushq %r9\n    pushq %rax\n"
       "    subq $128, %rsp\n"
       "    movdqu %xmm0, 0(%rsp)\n    movdqu %xmm1, 16(%rsp)\n    movdqu %xmm2, 32(%rsp)\n"
       "    movdqu %xmm3, 48(%rsp)\n    movdqu %xmm4, 64(%rsp)\n    movdqu %xmm5, 80(%rsp)\n"
       "    movdqu %xmm6, 96(%rsp)\n    movdqu %xmm7, 112(%rsp)\n"
       "    movq 8(%rbp), %rdi\n"
       "    call ${resolve}\n"
       "    movq %rax, %r11\n"
       "    movdqu 0(%rsp), %xmm0\n    movdqu 16(%rsp), %xmm1\n    movdqu 32(%rsp), %xmm2\n"
       "    movdqu 48(%rsp), %xmm3\n    movdqu 64(%rsp), %xmm4\n    movdqu 80(%rsp), %xmm5\n"
       "    movdqu 96(%rsp), %xmm6\n    movdqu 112(%rsp), %xmm7\n"
       "    addq $128, %rsp\n"
       "    popq %rax\n    popq %r9\n    popq %r8\n    popq %rcx\n    popq %rdx\n    popq %rsi\n    popq %rdi\n"
       "    popq %rbp\n"
       "    addq $8, %rsp\n"
       "    jmp *%r11\n\n"
       "    .data\n    .p2align 3\n    .globl ${slots}\n    .hidden ${slots}\n${slots}:\n${slot_values}")
  file(WRITE ${dir}/Imports.cpp.new
       "// Generated by cmake/VtLazyLink.cmake from ${libraries}.\n"
       "#include \"platform/core/LazyLibraries.h\"\n\n"
       "#include <cstddef>\n\n"
       "extern \"C\" void* ${slots}[];\n\n"
       "namespace {\n\n"
       "const char* const kLibraries[] = {${sonames}};\n"
       "const char* const kFunctions[] = {\n${names}};\n"
       "const unsigned char kLibraryOf[] = {${library_of}};\n\n"
       "constinit core::LazyLibraries libraries{kLibraries, kFunctions, kLibraryOf, ${count}, ${slots}};\n\n"
       "}  // namespace\n\n"
       "extern \"C\" __attribute__((visibility(\"hidden\"))) void* ${resolve}(std::size_t index) {\n"
       "    return libraries.resolve(index);\n"
       "}\n")
  foreach(file Jumps.S Imports.cpp)
    file(COPY_FILE ${dir}/${file}.new ${dir}/${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${dir}/${file}.new)
  endforeach()

  add_library(${name}_jumps STATIC ${dir}/Jumps.S ${dir}/Imports.cpp)
  set_target_properties(${name}_jumps PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name}_jumps PRIVATE vt_core)
  if(includes)
    target_include_directories(${name} SYSTEM INTERFACE ${includes})
  endif()
  if(options)
    target_compile_options(${name} INTERFACE ${options})
  endif()
  target_link_libraries(${name} INTERFACE ${name}_jumps vt_core ${CMAKE_DL_LIBS})
endfunction()
