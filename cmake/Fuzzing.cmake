# brenvo_fuzz_instrument(<target>)
# In a fuzz build (clang), a library the fuzz targets link gets the fuzzer's
# coverage and the same sanitizers as the targets, so that a fault inside it is
# found and reported like one in the target itself. Elsewhere it does nothing.
function(brenvo_fuzz_instrument target)
  if(BRENVO_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
