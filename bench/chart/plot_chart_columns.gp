# Plots of the chart's columns written by chart_columns_plot, on the chart's own column colours
# (black background; light blue door open, yellow warning, red alarm, dark grey power off).
# gnuplot -e "dir='DIR'; day_png='day.png'; hours_png='hours.png'" plot_chart_columns.gp
set datafile missing "?"
set border lc rgb "#c0c0c0"
set tics textcolor rgb "#c0c0c0"
set xlabel textcolor rgb "#c0c0c0"
set ylabel textcolor rgb "#c0c0c0"
set title textcolor rgb "#e0e0e0"
set key textcolor rgb "#e0e0e0" opaque box lc rgb "#808080"
set object 1 rectangle from graph 0, graph 0 to graph 1, graph 1 behind fc rgb "black" fs solid noborder
set grid front lc rgb "#404040"
set ylabel "degC"
set style fill solid 1.0 noborder

# The colour legend of the column backgrounds.
colours = "keyentry with boxes lc rgb '#00AEEE' title 'door open', keyentry with boxes lc rgb '#FFC600' title 'warning', keyentry with boxes lc rgb '#FF0000' title 'alarm', keyentry with boxes lc rgb '#737B7B' title 'power off'"

set terminal pngcairo size 1440,600 font "sans,11" background rgb "#202020"
set output day_png
set title "One UTC day at 24 h zoom: 720 columns of 120 s built from the chart window after a history load of the 99-day card\nDoor open at 09:00 long enough for its warning and alarm, sensor fault at 03:17 (one column without a value), over-temperature warning at 13:30, power off 14:00-16:00"
set key top left
set xlabel "hours (UTC)"
set xrange [0:24]
set xtics 2
set yrange [30:42]
set boxwidth 1.05 * 120.0 / 3600 absolute
eval "plot dir.'/day.csv' using ($2 + 60.0 / 3600):(42):7 with boxes lc rgb variable notitle, ".colours.", dir.'/day.csv' using ($2 + 60.0 / 3600):3 with lines lw 1.5 lc rgb '#ff8c00' title 'set point', dir.'/day.csv' using ($2 + 60.0 / 3600):4 with lines lw 1.5 lc rgb '#40e040' title 'chamber temperature (a power-off column drops to the no-value row)'"

# One hour: the column backgrounds, the set point, and each column's temperature marked by where it
# came from (the slot of a record, a slot filled between two records, or no slot at all).
hour_panel(file, label, low, high) = sprintf("set title '%s'; set yrange [%g:%g]; plot '%s' using ($2 * 60 + 2.5 / 60):(%g):7 with boxes lc rgb variable notitle, %s, '%s' using ($6 != 0 ? $2 * 60 : 1/0):3 with lines lw 1.5 lc rgb '#ff8c00' title 'set point', '%s' using ($6 == 2 ? $2 * 60 : 1/0):4 with points pt 7 ps 0.4 lc rgb '#40a0ff' title 'filled slot (interpolated)', '%s' using ($6 == 1 ? $2 * 60 : 1/0):4 with points pt 7 ps 1.1 lc rgb '#40e040' title 'slot of a record', '%s' using ($6 == 0 ? $2 * 60 : 1/0):(%g) with points pt 1 ps 0.8 lc rgb '#ffffff' title 'column without a slot', '%s' using ($6 != 0 && $4 != $4 ? $2 * 60 : 1/0):(%g) with points pt 2 ps 0.6 lc rgb '#ff40ff' title 'slot without a temperature'", label, low, high, file, high, colours, file, file, file, file, high - 0.04 * (high - low), file, high - 0.09 * (high - low))

set terminal pngcairo size 1440,1300 font "sans,11" background rgb "#202020"
set output hours_png
set multiplot layout 3,1
set key bottom right horizontal maxrows 2 width -2
set xlabel "minutes from the left edge"
set xrange [0:60]
set xtics 5
set boxwidth 1.05 * 5.0 / 60 absolute
eval hour_panel(dir.'/door.csv', "The same day at 1 h zoom from 08:50 (one 5-second slot per column): the door opened, its warning and alarm; readings a minute apart with the slots between interpolated", 32.5, 38.0)
eval hour_panel(dir.'/sensor.csv', "The same day from 03:00: three readings without a chamber temperature (03:17-03:19) keep their slots and are never interpolated across", 36.0, 38.0)
eval hour_panel(dir.'/gap.csv', "Another day from 10:40: two minutes without a record (a 180 s gap) stay blank; gaps of 90 s or less between readings are interpolated", 36.0, 38.0)
unset multiplot
