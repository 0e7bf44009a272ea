# The figures of scripts/closed-loop.sh (key=value lines of closed_loop_sweep) as a Markdown table.
# Times in seconds from power-on (rise, within) or from the door closing (recovery); temperatures
# in degC from the set point. "holds" is yes when the steady-state band of the measurement stays
# within +-0.1 degC; a set point below the ambient cannot be reached (no cooling).
function v(key,    i, kv) {
    for (i = 1; i <= NF; i++) {
        split($i, kv, "=")
        if (kv[1] == key) return kv[2]
    }
    return ""
}
function t(x) { return x < 0 ? "never" : x }
BEGIN {
    print "| path | ambient | set point | rise to 90 % (s) | within 0.1 (s) | overshoot | steady band (measured) | steady band (air) | duty | door dip | door recovery (s) | highest after door | holds +-0.1 |"
    print "|---|---:|---:|---:|---:|---:|---|---|---:|---:|---:|---:|---|"
}
{
    if (v("reachable") == 0) {
        printf "| %s | %s | %s | - | - | - | not reachable: the chamber stays at %+.2f (no cooling) | | 0 | | | | no |\n", v("path"), v("ambient"), v("set_point"), v("band_low")
        next
    }
    holds = (v("band_low") >= -0.1 && v("band_high") <= 0.1) ? "yes" : "**no**"
    printf "| %s | %s | %s | %s | %s | %+.3f | %+.3f .. %+.3f | %+.3f .. %+.3f | %.3f | %+.2f | %s | %+.3f | %s |\n", \
        v("path"), v("ambient"), v("set_point"), t(v("rise_90")), t(v("within")), v("overshoot"), \
        v("band_low"), v("band_high"), v("air_low"), v("air_high"), v("duty"), v("dip"), t(v("recovered")), \
        v("after_high"), holds
}
