# The door table of scripts/closed-loop.sh --door (key=value lines of closed_loop_sweep --door-for)
# as a Markdown table, one row per room, set point and opening, one column group per heater.
# Each cell: the highest measurement after the door closed (degC from the set point), the seconds
# above the set point + 0.5, the seconds from closing until back within 0.5 K for good, and "OT"
# when the over-temperature alarm was raised. With before=FILE (the runs of an earlier build), each
# cell shows "before -> now". A cell whose heater did not hold the set point within 0.5 K in the
# hour before the door is marked "cannot hold".
function v(line, key,    i, n, kv, f) {
    n = split(line, f, " ")
    for (i = 1; i <= n; i++) {
        split(f[i], kv, "=")
        if (kv[1] == key) return kv[2]
    }
    return ""
}
function k(line) { return v(line, "ambient") "/" v(line, "set_point") "/" v(line, "door_for") "/" v(line, "heater_w") }
function t(x) { return x < 0 ? "never" : x }
function cell(line) {
    if (line == "") return "-"
    return sprintf("%+.2f, %s s, %s s%s", v(line, "peak"), v(line, "above"), t(v(line, "back")), \
        v(line, "over_alarm") == 1 ? ", **OT**" : "")
}
BEGIN {
    if (before != "") {
        while ((getline line < before) > 0) old[k(line)] = line
    }
}
{
    now[k($0)] = $0
    if (!(v($0, "ambient") "/" v($0, "set_point") "/" v($0, "door_for") in row)) {
        row[v($0, "ambient") "/" v($0, "set_point") "/" v($0, "door_for")] = 1
        order[++rows] = v($0, "ambient") "/" v($0, "set_point") "/" v($0, "door_for")
    }
    if (!(v($0, "heater_w") in heater)) {
        heater[v($0, "heater_w")] = 1
        heaters[++nh] = v($0, "heater_w")
    }
}
END {
    printf "| room | set point | door open |"
    for (h = 1; h <= nh; h++) printf " %s W |", heaters[h]
    printf "\n|---:|---:|---:|"
    for (h = 1; h <= nh; h++) printf "---|"
    printf "\n"
    for (r = 1; r <= rows; r++) {
        split(order[r], p, "/")
        printf "| %s | %s | %d min |", p[1], p[2], p[3] / 60
        for (h = 1; h <= nh; h++) {
            key = order[r] "/" heaters[h]
            line = now[key]
            text = cell(line)
            if (before != "") text = cell(old[key]) " -> " text
            if (line != "" && v(line, "holds") != 1) text = text " (cannot hold)"
            printf " %s |", text
        }
        printf "\n"
    }
}
