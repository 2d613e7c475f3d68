# Checked builds. With KALVERA_SANITIZE every target is built with AddressSanitizer and
# UndefinedBehaviorSanitizer (a report of undefined behaviour ends the program, so a test that
# triggers one fails). tools/test.sh builds this in its own folder, build-sanitize/, and runs
# the whole test suite there. When the compiler is clang the same build also carries
# libFuzzer's coverage hooks, and the fuzz targets of tests/fuzz are added (KALVERA_FUZZ).
option(KALVERA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(KALVERA_FUZZ OFF)
if(KALVERA_SANITIZE)
  set(KV_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  # -O1 keeps the suite fast enough under the sanitizers; line tables suffice for reports.
  add_compile_options(${KV_SANITIZERS} -fno-omit-frame-pointer -O1 -g1)
  add_link_options(${KV_SANITIZERS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(KALVERA_FUZZ ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
