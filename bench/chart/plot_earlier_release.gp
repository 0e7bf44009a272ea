# Pictures of the earlier release's chart and export, from the files scripts/earlier-release-demo.sh
# writes into DIR: the chart's columns of two days (day0.csv, day1.csv, as chart_columns_csv.h
# writes them), and the exported CSV file (export.dat: Unix time, set point, temperature, door;
# export-head.txt: its first lines).
# gnuplot -e "dir='DIR'" plot_earlier_release.gp
set datafile missing "?"
set border lc rgb "#c0c0c0"
set tics textcolor rgb "#c0c0c0"
set xlabel textcolor rgb "#c0c0c0"
set ylabel textcolor rgb "#c0c0c0"
set title textcolor rgb "#e0e0e0"
set key textcolor rgb "#e0e0e0" opaque box lc rgb "#808080"
set grid front lc rgb "#404040"
set style fill solid 1.0 noborder
colours = "keyentry with boxes lc rgb '#00AEEE' title 'door open', keyentry with boxes lc rgb '#FFC600' title 'warning', keyentry with boxes lc rgb '#FF0000' title 'alarm', keyentry with boxes lc rgb '#737B7B' title 'power off'"

set terminal pngcairo size 1600,1000 font "sans,11" background rgb "#202020"
set output dir.'/earlier-chart.png'
set multiplot title "Release 00.04.11: the chart's 720 columns of 120 s at 24 h zoom, from the chart window its SD Card Thread builds from the card's hour files at power-on" textcolor rgb "#e0e0e0"
set object 1 rectangle from graph 0, graph 0 to graph 1, graph 1 behind fc rgb "black" fs solid noborder
set ylabel "degC"
set xlabel "hours (UTC)"
set yrange [20:42]
set boxwidth 1.05 * 120.0 / 3600 absolute
set key bottom right
# Each day whole on the left; on the right its door opening, where the columns of a few minutes
# (door open, then the temperature's warning and alarm) are wide enough to see.
day_panel(file, label) = sprintf("set title '%s'; plot '%s' using ($2 + 60.0 / 3600):(42):7 with boxes lc rgb variable notitle, %s, '%s' using ($2 + 60.0 / 3600):3 with lines lw 1.5 lc rgb '#ff8c00' title 'set point', '%s' using ($2 + 60.0 / 3600):4 with lines lw 1.5 lc rgb '#40e040' title 'chamber temperature'", label, file, colours, file, file)
zoom_panel(file, label) = sprintf("set title '%s'; plot '%s' using ($2 + 60.0 / 3600):(42):7 with boxes lc rgb variable notitle, '%s' using ($2 + 60.0 / 3600):3 with lines lw 1.5 lc rgb '#ff8c00' notitle, '%s' using ($2 + 60.0 / 3600):4 with lines lw 1.5 lc rgb '#40e040' notitle", label, file, file, file)
do for [row = 0:1] {
    file = dir.sprintf('/day%d.csv', row)
    set origin 0, 0.47 - row * 0.47
    set size 0.72, 0.46
    set xrange [0:24]
    set xtics 2
    set key
    eval day_panel(file, row == 0 ? "1 July 2026 (day 181): the card erased (formatted) at 00:00:20, the chamber warming up from the room, the door open at 09:00 for 4 minutes" : "2 July 2026 (day 182): the door open at 09:00 for 4 minutes")
    set origin 0.72, 0.47 - row * 0.47
    set size 0.28, 0.46
    set xrange [8.5:10]
    set xtics ("08:30" 8.5, "08:45" 8.75, "09:00" 9, "09:15" 9.25, "09:30" 9.5, "09:45" 9.75, "10:00" 10)
    unset key
    eval zoom_panel(file, "the door opening, 08:30 to 10:00")
}
unset multiplot

set terminal pngcairo size 1440,1000 font "sans,11" background rgb "#202020"
set output dir.'/earlier-export.png'
set multiplot layout 2,1 title "Release 00.04.11: the CSV export of 1 July 06:00 to 2 July 18:00 UTC, staged from the card's hour files and written to the USB drive as EXPORT.CSV" textcolor rgb "#e0e0e0"
set object 1 rectangle from graph 0, graph 0 to graph 1, graph 1 behind fc rgb "black" fs solid noborder
set title "The rows of the file (one a minute, and the door's event records)"
set xlabel "hours from 1 July 06:00 UTC"
set xrange [0:36]
set xtics 2
set yrange [26:42]
set key bottom right
first = 1782885600
plot dir.'/export.dat' using (($1 - first) / 3600.0):($4 == 1 ? 42 : 1/0) with impulses lw 3 lc rgb '#00AEEE' title 'row with "Door Open"', \
     dir.'/export.dat' using (($1 - first) / 3600.0):2 with lines lw 1.5 lc rgb '#ff8c00' title 'Target Temp', \
     dir.'/export.dat' using (($1 - first) / 3600.0):3 with lines lw 1.5 lc rgb '#40e040' title 'Actual Temp'
unset object 1
set title "The file's first lines, the rows of the first door opening and its last lines"
unset xlabel
unset ylabel
unset tics
unset border
unset grid
unset key
set xrange [0:1]
set yrange [0:1]
set label 1 system("cat ".dir."/export-head.txt") at graph 0.01, graph 0.97 left front noenhanced font "monospace,10" textcolor rgb "#e0e0e0"
plot 2 notitle
unset multiplot
