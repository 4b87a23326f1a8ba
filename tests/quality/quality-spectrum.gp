# The manual's picture of Quality: the spectrum of a 9 kHz tone at 0 dBFS through Valve with
# Compression 9, in Normal and in High (data from valve_quality.py spectrum, real renders).
#   gnuplot -e "data='IN.dat'; out='OUT.png'" quality-spectrum.gp
set terminal pngcairo size 720,360 font "Liberation Sans,10"
set output out
set title "A 9 kHz tone at 0 dBFS, Valve, Compression 9, 44.1 kHz"
set xlabel "frequency (kHz)"
set ylabel "level against the tone (dB)"
set xrange [0:22.05]
set yrange [-160:5]
set ytics 20
set grid ytics lc rgb "#d0d0d0"
set key top right box opaque
plot data using ($1/1000):2 with lines lw 1 lc rgb "#c05020" title "Normal", \
     data using ($1/1000):3 with lines lw 1 lc rgb "#205080" title "High"
