# Options of the sanitizer runtimes for the checked build (sourced by tools/sanitize.sh and
# tools/fuzz.sh). Every report ends the program with an error; known reports of Qt and the
# system libraries are listed in tools/sanitizer-suppressions.txt.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/sanitizer-suppressions.txt:print_suppressions=0"
