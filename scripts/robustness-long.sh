#!/usr/bin/env bash
# The long robustness run (CI runs the same programs with bounded counts through test.sh):
#   1. host-call fuzzer, ASan+LSan+UBSan build:   MK_LONG_SEQUENCES random host sequences (100000)
#   2. preset/bank file fuzzer, ASan build:       MK_LONG_FILES seeded mutations of valid files (1000000)
#   3. libFuzzer on the same loaders (clang):     MK_LONG_LIBFUZZER_RUNS inputs (1000000), if clang is there
#   4. damaged settings files, ASan:              MK_LONG_SETTINGS_FILES file sets (100000)
#   5. threads test under TSan:                   MK_LONG_TSAN_REPEATS runs (200)
#   6. editor storms under ASan:                  robustness_editor_storm_tests, MK_LONG_EDITOR_REPEATS runs (20)
# MK_LONG_JOBS sets the worker processes (half the cores). Logs and a summary go to
# build/robustness-long/. Exit status 0 only when every figure is clean.
set -uo pipefail
cd "$(dirname "$0")/.."
# Half the machine by default: the run goes on while others build.
jobs=${MK_LONG_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
sequences=${MK_LONG_SEQUENCES:-100000}
files=${MK_LONG_FILES:-1000000}
libfuzzerRuns=${MK_LONG_LIBFUZZER_RUNS:-1000000}
settingsFiles=${MK_LONG_SETTINGS_FILES:-100000}
tsanRepeats=${MK_LONG_TSAN_REPEATS:-200}
editorRepeats=${MK_LONG_EDITOR_REPEATS:-20}
out=build/robustness-long
mkdir -p "$out"
summary="$out/summary.txt"
: >"$summary"
status=0

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

step() { echo "== $*" | tee -a "$summary"; }

for preset in asan tsan; do
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs" >"$out/build-$preset.log" 2>&1 || {
    echo "build $preset failed, see $out/build-$preset.log"
    exit 2
  }
done

step "host-call fuzzer (ASan+LSan+UBSan), $sequences sequences"
build/asan/tests/robustness/mk_hostfuzz --sequences "$sequences" --jobs "$jobs" >"$out/hostfuzz.log" 2>"$out/hostfuzz.err" || status=1
cat "$out/hostfuzz.log" | tee -a "$summary"

step "preset/bank file fuzzer (ASan+LSan+UBSan), $files files"
build/asan/tests/robustness/mk_filefuzz --files "$files" --jobs "$jobs" >"$out/filefuzz.log" 2>"$out/filefuzz.err" || status=1
cat "$out/filefuzz.log" | tee -a "$summary"

if command -v clang++ >/dev/null && cmake --preset fuzz >/dev/null 2>&1 &&
  cmake --build --preset fuzz -j "$jobs" --target mk_filefuzz_libfuzzer mk_filefuzz >"$out/build-fuzz.log" 2>&1; then
  step "libFuzzer on the preset and bank loaders (clang, ASan+UBSan), $libfuzzerRuns inputs"
  work=$(mktemp -d)
  mkdir -p "$work/corpus"
  build/fuzz/tests/robustness/mk_filefuzz --write-seeds "$work/corpus"
  fuzzJobs=$jobs
  perJob=$(((libfuzzerRuns + fuzzJobs - 1) / fuzzJobs))
  fuzzer="$PWD/build/fuzz/tests/robustness/mk_filefuzz_libfuzzer"
  (cd "$work" && "$fuzzer" -jobs="$fuzzJobs" -workers="$fuzzJobs" -runs="$perJob" -max_len=5000 \
    -artifact_prefix="$work/" corpus >/dev/null 2>&1)
  cat "$work"/fuzz-*.log >"$out/libfuzzer.log" 2>/dev/null
  done=$(grep -h '^Done ' "$work"/fuzz-*.log | awk '{s += $2} END {print s + 0}')
  crashes=$(ls "$work" | grep -c -E '^(crash|leak|timeout|oom)-' || true)
  echo "  inputs run                              $done" | tee -a "$summary"
  echo "  crashes, leaks, broken rules            $crashes" | tee -a "$summary"
  [ "$crashes" = 0 ] && [ "$done" -ge "$libfuzzerRuns" ] || status=1
  [ "$crashes" = 0 ] || cp "$work"/crash-* "$work"/leak-* "$out/" 2>/dev/null
  rm -rf "$work"
else
  step "libFuzzer skipped (no clang build)"
fi

step "damaged settings files (ASan+LSan+UBSan), $settingsFiles file sets"
if MK_SETTINGSFUZZ_FILES="$settingsFiles" build/asan/tests/robustness/robustness_settings_fuzz_tests >"$out/settings.log" 2>&1; then
  echo "  file sets                               $settingsFiles" | tee -a "$summary"
  echo "  broken recalls or stores, crashes       0" | tee -a "$summary"
else
  echo "  FAILED, see $out/settings.log" | tee -a "$summary"
  status=1
fi

step "threads test under TSan, $tsanRepeats runs"
failedRuns=0
: >"$out/tsan.log"
for ((run = 1; run <= tsanRepeats; run++)); do
  build/tsan/tests/robustness/robustness_threads_tests >>"$out/tsan.log" 2>&1 || failedRuns=$((failedRuns + 1))
done
reports=$(grep -c 'WARNING: ThreadSanitizer' "$out/tsan.log" || true)
echo "  runs                                    $tsanRepeats" | tee -a "$summary"
echo "  failed runs                             $failedRuns" | tee -a "$summary"
echo "  ThreadSanitizer reports                 $reports" | tee -a "$summary"
[ "$failedRuns" = 0 ] && [ "$reports" = 0 ] || status=1

step "editor storms under ASan, $editorRepeats runs of 1000 open/idle/close cycles and 200 call orders"
failedRuns=0
: >"$out/editor.log"
for ((run = 1; run <= editorRepeats; run++)); do
  build/asan/tests/robustness/robustness_editor_storm_tests >>"$out/editor.log" 2>&1 || failedRuns=$((failedRuns + 1))
done
echo "  cycles                                  $((editorRepeats * 1000)) open/idle/close, $((editorRepeats * 200)) call orders" | tee -a "$summary"
echo "  failed runs (crash, sanitizer report, broken rule) $failedRuns" | tee -a "$summary"
[ "$failedRuns" = 0 ] || status=1

step "result: $([ $status = 0 ] && echo clean || echo FAULTS FOUND)"
exit $status
