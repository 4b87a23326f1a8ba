#!/usr/bin/env bash
# The shipped library runs on every x86-64 processor: instructions of the AVX encoding appear only
# in the block kernel's wide build (and the copies of the engine's headers made for it), which the
# engine runs only where the processor has AVX2.
# Usage: wide-code-test.sh LIBRARY OBJDUMP
set -u
library=$1
objdump=${2:-objdump}
report=$("$objdump" -d --no-show-raw-insn -C "$library" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; wide = (fn ~ /blockKernel::wide::|wideLanes/); next }
  /^ +[0-9a-f]+:\t/ {
    split($0, parts, "\t"); m = parts[2]; sub(/ .*/, "", m)
    if (m ~ /^v/) { if (wide) inside++; else { outside++; if (!(fn in bad)) { bad[fn] = 1; print "outside: " fn } } }
  }
  END { printf "inside %d outside %d\n", inside, outside }') || { echo "FAIL: cannot disassemble $library"; exit 1; }
counts=$(echo "$report" | tail -n 1)
inside=$(echo "$counts" | awk '{ print $2 }')
outside=$(echo "$counts" | awk '{ print $4 }')
if [ "$outside" != 0 ]; then
  echo "FAIL: AVX-encoded instructions outside the wide kernel build:"
  echo "$report" | head -n 20
  exit 1
fi
[ "$inside" -gt 0 ] || { echo "FAIL: no wide kernel build in $library"; exit 1; }
echo "PASS: $inside AVX-encoded instructions, all in the wide kernel build"
