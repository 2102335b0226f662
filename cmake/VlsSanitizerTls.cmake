# The leak check of GCC's sanitizer run-time finds a thread's dynamic TLS
# blocks (those of libraries opened at run time) by guessing from each block's
# address how the C library laid it out: a block that happens to start 16
# bytes past a page boundary is read as one with a header it does not have,
# and at exit the check's tracer scans a wild range, crashes, and the program
# ends with status 1 and no report. Mesa's software OpenGL driver is opened at
# run time and the LLVM it needs keeps thread-local state, so any program
# that draws could end so, as the allocator's addresses fell. Libraries linked
# at start keep their TLS in the static block, which the check reads right:
# in a sanitizer build every program is linked with the software driver's
# libraries that would hold dynamic TLS.
function(vls_link_software_gl_tls_libraries)
  find_file(VLS_SOFTWARE_GL_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri
    NO_DEFAULT_PATH)
  if(NOT VLS_SOFTWARE_GL_DRIVER OR NOT CMAKE_READELF)
    message(STATUS "Sanitizer build: no software OpenGL driver found; its TLS libraries are not linked at start")
    return()
  endif()
  execute_process(COMMAND ldd "${VLS_SOFTWARE_GL_DRIVER}"
    OUTPUT_VARIABLE needed RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    return()
  endif()
  string(REGEX MATCHALL "=> (/[^ \n]+)" paths "${needed}")
  set(libraries)
  foreach(entry IN LISTS paths)
    string(REGEX REPLACE "^=> " "" library "${entry}")
    get_filename_component(name "${library}" NAME)
    # Linked into every program anyway.
    if(name MATCHES "^(libc|libm|libstdc\\+\\+|libgcc_s)\\.so")
      continue()
    endif()
    # A library built for the static block (STATIC_TLS) is put there even
    # when opened late; only the others get dynamic blocks.
    execute_process(COMMAND "${CMAKE_READELF}" -lWd "${library}"
      OUTPUT_VARIABLE headers ERROR_QUIET)
    if(headers MATCHES "\n +TLS " AND NOT headers MATCHES "\\(FLAGS\\)[^\n]*STATIC_TLS")
      list(APPEND libraries "${library}")
    endif()
  endforeach()
  if(libraries)
    message(STATUS "Sanitizer build: linked at start for their TLS: ${libraries}")
    string(REPLACE ";" "," joined "${libraries}")
    add_link_options("LINKER:--push-state,--no-as-needed,${joined},--pop-state")
  endif()
endfunction()

vls_link_software_gl_tls_libraries()
