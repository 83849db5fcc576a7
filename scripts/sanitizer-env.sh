# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test scripts for a build with AddressSanitizer and UBSan:
# any report fails the run; leaks inside system libraries that the process
# cannot free are suppressed (tests/lsan.supp), and so is the one false
# report that strict_string_checks gives in a system library
# (tests/asan.supp).
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:suppressions=$PWD/tests/asan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
