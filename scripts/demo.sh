#!/usr/bin/env bash
# Main job: installs the Debian packages it needs, builds both targets, shows the plug-in in our host (mkhost), renders a
# generated music-like signal through it with the start-up settings and a heavier
# setting, and plots input level, output level and gain change over time.
# Results: build/demo/{signal,default,heavy}.wav, *.csv and levels.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
host=build/native/host/mkhost
plugin=build/native/shell/mossKeel.so
out=build/demo
mkdir -p "$out"

echo "== the plug-in as a host sees it"
"$host" info "$plugin"

heavy=(--param 5=0.8 --param 6=0.3)
echo
echo "== rendering 20 s of generated music (start-up settings, and ${heavy[*]})"
"$host" generate "$out/signal.wav" --seconds 20
"$host" render "$plugin" "$out/signal.wav" "$out/default.wav" --meter-csv "$out/default.csv"
"$host" render "$plugin" "$out/signal.wav" "$out/heavy.wav" "${heavy[@]}" --meter-csv "$out/heavy.csv"
# The heavy setting in the plug-in's own words, e.g. "Compression 8.00, Output 9.00".
heavyTitle=$("$host" info "$plugin" "${heavy[@]}" |
  sed -n 's/^set param [0-9]* (\(.*\)) to .*: display "\(.*\)" label.*/\1 \2/p' | paste -sd, | sed 's/,/, /g')
echo "heavy setting: ${heavy[*]} ($heavyTitle)"

gnuplot <<PLOT
set terminal pngcairo size 1400,900 font "Liberation Sans,11"
set output "$out/levels.png"
set datafile separator ","
set multiplot layout 2,1 title "ZRK mossKeel in mkhost: generated music, 10 ms RMS windows"
set grid
set xlabel "time (s)"
set ylabel "level (dBFS)"
set yrange [-60:0]
set key bottom right
plot "$out/default.csv" skip 1 using 1:2 with lines lw 1 lc rgb "#999999" title "input", \
     "$out/default.csv" skip 1 using 1:3 with lines lw 1 lc rgb "#1f77b4" title "output, start-up settings", \
     "$out/heavy.csv" skip 1 using 1:3 with lines lw 1 lc rgb "#d62728" title "output, $heavyTitle"
set ylabel "gain change (dB)"
set yrange [*:*]
set offsets 0, 0, 1, 1
set key bottom right
plot "$out/default.csv" skip 1 using 1:(\$2 > -100 ? \$4 : 1/0) with lines lw 1 lc rgb "#1f77b4" title "start-up settings", \
     "$out/heavy.csv" skip 1 using 1:(\$2 > -100 ? \$4 : 1/0) with lines lw 1 lc rgb "#d62728" title "$heavyTitle"
unset multiplot
PLOT

echo
echo "== gain change measured by the host (10 ms windows with signal)"
for setting in default heavy; do
  awk -F, -v name="$setting" 'NR > 1 && $2 > -100 {
      if (n == 0 || $4 < low) low = $4; if (n == 0 || $4 > high) high = $4; sum += $4; n++ }
    END { printf "  %-8s from %6.2f dB to %6.2f dB, mean %6.2f dB\n", name, low, high, sum / n }' "$out/$setting.csv"
done

echo
echo "== written to $out/"
ls -l "$out"
