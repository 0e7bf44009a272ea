# A door opening before and after the limit of the heater while the door is open: two closed-loop
# traces of the same cell (tlq-sim --trace columns), times from the door's opening.
# gnuplot -e "before='a.csv'; after='b.csv'; out='plot.png'; door_at=10800; title='...'" plot_door.gp
if (!exists("title")) title = "Door opening"
set terminal pngcairo size 1400,1200 font "sans,11"
set output out
set datafile separator ","
set multiplot layout 4,1 title title
set lmargin 12
set grid
set xlabel "time from the door's opening (min)"
set xrange [-5:75]
m(x) = (x - door_at) / 60.0

set ylabel "degC"
set key bottom right
plot before using (m($1)):4 every ::1 with lines lw 1.5 lc rgb "#d62728" title "measured, before", \
     after using (m($1)):4 every ::1 with lines lw 1.5 lc rgb "#1f77b4" title "measured, after", \
     after using (m($1)):2 every ::1 with lines lw 1 lc rgb "#2ca02c" title "chamber air (model), after", \
     after using (m($1)):6 every ::1 with lines lw 1 dt 2 lc rgb "#7f7f7f" title "set point"

set ylabel "degC from set point"
set yrange [-2:2]
set key top right
plot before using (m($1)):($4 - $6) every ::1 with lines lw 1.5 lc rgb "#d62728" title "measured - set point, before", \
     after using (m($1)):($4 - $6) every ::1 with lines lw 1.5 lc rgb "#1f77b4" title "measured - set point, after", \
     0.5 with lines dt 2 lc rgb "#7f7f7f" title "+-0.5 degC", -0.5 with lines dt 2 lc rgb "#7f7f7f" notitle

set ylabel "heater duty"
set yrange [-0.05:1.05]
plot before using (m($1)):7 every ::1 with steps lw 1 lc rgb "#d62728" title "heater duty, before", \
     before using (m($1)):8 every ::1 with steps lw 1 lc rgb "#9467bd" title "door open"
plot after using (m($1)):7 every ::1 with steps lw 1 lc rgb "#1f77b4" title "heater duty, after", \
     after using (m($1)):8 every ::1 with steps lw 1 lc rgb "#9467bd" title "door open"
unset multiplot
