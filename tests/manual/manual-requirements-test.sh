#!/usr/bin/env bash
# The manual's system requirements for Linux are the built binaries' own: the newest glibc and
# C++ library symbol versions that the plug-ins (and the command-line tools) import are the
# versions the manual names, so the text changes with the code that needs a newer system.
# Usage: manual-requirements-test.sh MANUAL.md "PLUGIN.so..." "TOOL..."
set -u
manual=$1
read -r -a plugins <<<"$2"
read -r -a tools <<<"$3"
failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok   $1 ($3)"; else
    echo "FAIL $1: the manual says $2, the binaries need $3"
    failures=$((failures + 1))
  fi
}
newest() {  # newest PREFIX FILE...: the newest symbol version with that prefix the files import
  local prefix=$1
  shift
  objdump -T "$@" | grep -o "(${prefix}_[0-9.]*)" | tr -d '()' | sed "s/^${prefix}_//" | sort -V | tail -n 1
}
# The C++ library's symbol versions by the GCC release that brought them.
gcc_of_glibcxx() {
  case $1 in
  3.4.28) echo 10 ;; 3.4.29) echo 11 ;; 3.4.30) echo 12 ;; 3.4.31) echo 13 ;; 3.4.32) echo 14 ;; 3.4.33) echo 15 ;;
  *) echo "unknown (GLIBCXX_$1)" ;;
  esac
}
text=$(tr '\n' ' ' <"$manual" | tr -s ' ')
stated_glibc=$(grep -o 'Linux\*\*: a 64-bit x86 system with glibc [0-9.]* or later' <<<"$text" | grep -o '[0-9][0-9.]*[0-9]' | tail -n 1)
stated_gcc=$(grep -o 'C++ library of GCC [0-9]* or later' <<<"$text" | grep -o '[0-9][0-9]*')
stated_tools=$(grep -o 'command-line tools need glibc [0-9.]* or later' <<<"$text" | grep -o '[0-9][0-9.]*[0-9]')
check "the plug-ins' glibc" "${stated_glibc:-nothing}" "$(newest GLIBC "${plugins[@]}")"
check "the plug-ins' C++ library (GCC)" "${stated_gcc:-nothing}" "$(gcc_of_glibcxx "$(newest GLIBCXX "${plugins[@]}")")"
check "the tools' glibc" "${stated_tools:-nothing}" "$(newest GLIBC "${tools[@]}")"
echo "manual requirements test: $failures failures"
[ "$failures" = 0 ]
