#!/usr/bin/env bash
# The standard speed comparison in our host: ours in Valve, Clear and Off (parameter 0 at
# 1.0, 0.5, 0.0; Valve also in High quality, parameter 1 at 1.0) against ZamCompX2 and LSP Compressor Stereo at threshold -24 dB, ratio
# 4:1, interleaved, block 512 and 64, 44.1 kHz, on the table of generated signals (each at
# -24, -12 and 0 dBFS; see mkhost bench --signal list): ns per frame per signal and plug-in,
# Valve against the faster peer, and Valve's slowest signal against its fastest. With
# valgrind installed it also prints callgrind's instructions per frame (exact on a noisy
# machine): of each plug-in on the host's own signal, and of Valve on every signal.
# Extra arguments go to every "mkhost bench" run (e.g. --seconds 4 --rounds 15).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/native/host/mkhost ] || bash scripts/build.sh
host=build/native/host/mkhost
ours=build/native/shell/mossKeel.so
zam=/usr/lib/vst/ZamCompX2-vst.so
lsp=/usr/lib/vst/lsp-plugins/compressor-stereo.so
plugins=(
  "$ours@0=1"
  "$ours@0=0.5"
  "$ours@0=0"
  "$zam@Threshold=0.7,Ratio=0.157894737"
  "$lsp@al=0.6,cr=0.301029996"
  "$ours@0=1,1=1"
)
names=("Valve" "Clear" "Off" "ZamCompX2" "LSP" "Valve High")
table=(--signal all --seconds 2 --rounds 9)

labels=()
for i in "${!names[@]}"; do labels+=(--label "$((i + 1)):${names[$i]}"); done
for block in 512 64; do
  "$host" bench --block "$block" "${table[@]}" --peers 4,5 "${labels[@]}" "$@" "${plugins[@]}"
done
# Valve in High quality against the peers (first, so that the summary compares it with them).
for block in 512 64; do
  "$host" bench --block "$block" "${table[@]}" --peers 2,3 --label "1:Valve High" --label "2:ZamCompX2" \
    --label "3:LSP" "$@" "${plugins[5]}" "${plugins[3]}" "${plugins[4]}"
done

# The product itself: the Windows DLL in the Windows build of the host, under Wine (its ratio to
# the .so is best taken pinned, alternating: taskset -c N, runs of each in turn).
if [ -x build/win/host/mkhost.exe ] && command -v wine >/dev/null; then
  dll=build/win/shell/mossKeel.dll
  for block in 512 64; do
    echo "(Windows DLL under Wine)"
    bash scripts/wine-run.sh build/win/host/mkhost.exe bench --block "$block" "${table[@]}" --peers none --label "1:DLL Valve" \
      --label "2:DLL Clear" --label "3:DLL Off" --label "4:DLL Valve High" "$@" "$dll@0=1" "$dll@0=0.5" "$dll@0=0" \
      "$dll@0=1,1=1" | tr -d '\r'
  done
fi

if ! command -v valgrind >/dev/null; then
  echo "(valgrind not installed: no instruction counts)"
  exit 0
fi
seconds=2
frames=$((seconds * 44100))
# Instructions per frame inside the process calls of one pass (from a fresh instance) of plug-in
# $1 on the signal of the remaining arguments, at block $2.
count() {
  local plugin=$1 block=$2 log
  shift 2
  log=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
    --toggle-collect=mkhost_measured_pass "$host" bench --block "$block" --seconds "$seconds" \
    --rounds 1 --warmup 0 "$@" "$plugin" >/dev/null 2>"$log" || { cat "$log" >&2; rm -f "$log"; return 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | awk -v f="$frames" '{ printf "%.1f", $1 / f }'
  rm -f "$log"
}
echo "callgrind: instructions per frame inside the process calls ($seconds s signal, one pass)"
for block in 512 64; do
  for i in "${!plugins[@]}"; do
    printf '  block %-4s %-24s %10s instructions/frame\n' "$block" "${names[$i]}" "$(count "${plugins[$i]}" "$block")"
  done
done
echo "callgrind: Valve per signal (instructions/frame at -24, -12 and 0 dBFS)"
mapfile -t signals < <("$host" bench --signal list | awk '{ print $1 }')
for block in 512 64; do
  for signal in "${signals[@]}"; do
    line=$(printf '  block %-4s %-8s' "$block" "$signal")
    levels=(-24 -12 0)
    [ "$signal" = silence ] && levels=(0)
    for level in "${levels[@]}"; do
      line+=$(printf ' %8s' "$(count "${plugins[0]}" "$block" --signal "$signal" --levels "$level")")
    done
    echo "$line"
  done
done

# Where Valve's instructions go: the kernel's stages (inclusive counts per frame). The gain curve is
# computed in the envelope's pass, and in Valve mode the meter's smoothing runs inside the valve's
# pass, so each is counted there.
echo "callgrind: Valve per stage of the kernel on the host's own signal (instructions/frame)"
for block in 512 64; do
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    --toggle-collect=mkhost_measured_pass "$host" bench --block "$block" --seconds "$seconds" \
    --rounds 1 --warmup 0 "${plugins[0]}" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$out" 2>/dev/null | awk -v b="$block" -v f="$frames" '
    /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
    /blockKernel::/ && /Stage/ {
      # (a function may be listed twice, with and without its source file: take it once)
      n = $1; gsub(",", "", n)
      if (!match($0, /[a-z]+Stage(<[^>]*>)?\(/)) next
      name = substr($0, RSTART, RLENGTH)
      if (n + 0 > cost[name] + 0) cost[name] = n + 0
    }
    END {
      for (name in cost) {
        if (name ~ /detectorStage|cutoffStage|retuneStage/) detector += cost[name]
        else if (name ~ /envelopeStage|meterStage/) gain += cost[name]
        else if (name ~ /valveStage/) valve += cost[name]
        else if (name ~ /outputStage/) output += cost[name]
      }
      rest = total - detector - gain - valve - output
      printf "  block %-4s detector %6.1f  envelope and gain %6.1f  valve and meter %6.1f  output %6.1f  rest %6.1f\n", \
        b, detector / f, gain / f, valve / f, output / f, rest / f
    }'
  rm -f "$out"
done
