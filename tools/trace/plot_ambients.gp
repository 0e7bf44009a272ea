# The 37 degC runs of scripts/closed-loop.sh at the three ambients (ADS1248 on port pins) and the
# LM73 at 10 degC, as distance from the set point.
# gnuplot -e "dir='build/closed-loop'; out='plot.png'" plot_ambients.gp
set terminal pngcairo size 1400,900 font "sans,11"
set output out
set datafile separator ","
set multiplot layout 2,1 title "Set point 37.0 degC with the factory gains: cold start, door open 60 s at 4 h"
set lmargin 12
set grid
set xlabel "time (min)"
set ylabel "degC"
set key bottom right
plot dir."/trace-ads1248-pins-10.csv" using ($1 / 60):4 every ::1 with lines lw 1.2 title "ambient 10 degC", \
     dir."/trace-ads1248-pins-22.csv" using ($1 / 60):4 every ::1 with lines lw 1.2 title "ambient 22 degC", \
     dir."/trace-ads1248-pins-30.csv" using ($1 / 60):4 every ::1 with lines lw 1.2 title "ambient 30 degC", \
     37 with lines dt 2 lc rgb "#d62728" title "set point"
set ylabel "measured - set point (degC)"
set yrange [-0.6:0.6]
set ytics 0.1
set key top right
plot dir."/trace-ads1248-pins-10.csv" using ($1 / 60):($4 - $6) every ::1 with lines lw 1 title "ambient 10 degC", \
     dir."/trace-ads1248-pins-22.csv" using ($1 / 60):($4 - $6) every ::1 with lines lw 1 title "ambient 22 degC", \
     dir."/trace-ads1248-pins-30.csv" using ($1 / 60):($4 - $6) every ::1 with lines lw 1 title "ambient 30 degC", \
     dir."/trace-lm73-10.csv" using ($1 / 60):($4 - $6) every ::1 with lines lw 1 dt 3 title "LM73, ambient 10 degC", \
     0.1 with lines dt 3 lc rgb "#7f7f7f" title "+-0.1 degC", -0.1 with lines dt 3 lc rgb "#7f7f7f" notitle
unset multiplot
