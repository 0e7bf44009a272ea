# Plot of a closed-loop trace written by tlq-sim --trace.
# gnuplot -e "trace='trace.csv'; out='plot.png'; title='...'" plot_trace.gp
if (!exists("title")) title = "Chamber under control"
set terminal pngcairo size 1400,900 font "sans,11"
set output out
set datafile separator ","
set key autotitle columnhead
set multiplot layout 3,1 title title
set lmargin 12
set grid
set xlabel "time (min)"
t0 = system(sprintf("awk -F, 'NR==2{print $1; exit}' '%s'", trace)) - 1

set ylabel "degC"
set key bottom right
plot trace using (($1 - t0) / 60):4 with lines lw 1.5 lc rgb "#1f77b4" title "chamber (measured)", \
     trace using (($1 - t0) / 60):2 with lines lw 1 lc rgb "#2ca02c" title "chamber air (model)", \
     trace using (($1 - t0) / 60):6 with lines lw 1.5 dt 2 lc rgb "#d62728" title "set point"

set ylabel "degC from set point"
set yrange [-0.3:0.3]
set ytics 0.1
plot trace using (($1 - t0) / 60):($4 - $6) with lines lw 1.2 lc rgb "#1f77b4" title "measured - set point", \
     0.1 with lines dt 3 lc rgb "#7f7f7f" title "+-0.1 degC", -0.1 with lines dt 3 lc rgb "#7f7f7f" notitle
unset yrange
set ytics autofreq

set ylabel "heater duty"
set yrange [-0.05:1.05]
plot trace using (($1 - t0) / 60):7 with steps lw 1 lc rgb "#ff7f0e" title "heater duty (P203)", \
     trace using (($1 - t0) / 60):8 with steps lw 1 lc rgb "#9467bd" title "door open"
unset multiplot
