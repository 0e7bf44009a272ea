# Figures of a closed-loop trace written by tlq-sim --trace (CSV with a header line).
# Variables: door_at (seconds into the trace of the door opening, 0: none), door_for (seconds),
# band_from and band_to (seconds into the trace of the steady-state window), tol (degrees, 0.1).
# The chamber temperature is the firmware's measured value; the model's chamber air is reported
# beside it for the band.
BEGIN { FS = ","; if (tol == "") tol = 0.1 }
NR == 1 { next }
{
    if (t0 == "") { t0 = $1 - 1; start = $4 }
    t = $1 - t0; m = $4; air = $2; sp = $6
    if (rise90 == "" && m >= start + 0.9 * (sp - start)) rise90 = t
    if (reach == "" && m >= sp - tol) reach = t
    if (reach != "" && (door_at == 0 || t < door_at)) {
        if (peak == "" || m > peak) { peak = m; peak_t = t }
    }
    if (t >= band_from && t < band_to) {
        if (bmin == "" || m < bmin) bmin = m
        if (bmax == "" || m > bmax) bmax = m
        if (amin == "" || air < amin) amin = air
        if (amax == "" || air > amax) amax = air
        duty_sum += $7; duty_n++
    }
    if (door_at > 0 && t >= door_at) {
        if (dmin == "" || m < dmin) { dmin = m; dmin_t = t }
        if (t >= door_at + door_for) {
            if (m < sp - tol || m > sp + tol) { back = "" } else if (back == "") { back = t }
            if (dmin_t < t && (after == "" || m > after)) after = m
        }
    }
    last_t = t
}
END {
    printf "set point           %.2f degC, start %.2f degC\n", sp, start
    printf "rise time           %.0f s to 90%% of the step (%.2f degC), %.0f s to within %.1f degC\n", rise90, start + 0.9 * (sp - start), reach, tol
    printf "overshoot           %+.3f degC (peak %.3f degC at %.0f s)\n", peak - sp, peak, peak_t
    printf "steady-state band   %+.3f .. %+.3f degC measured, %+.3f .. %+.3f degC chamber air, from %.0f s to %.0f s (mean duty %.3f)\n", bmin - sp, bmax - sp, amin - sp, amax - sp, band_from, band_to, duty_n ? duty_sum / duty_n : 0
    if (door_at > 0) {
        printf "door opening        %.0f s at %.0f s: lowest %.3f degC (%+.3f) at %.0f s\n", door_for, door_at, dmin, dmin - sp, dmin_t
        printf "door recovery       within %.1f degC %.0f s after the door closed, for good; highest after it %+.3f degC\n", tol, back - (door_at + door_for), after - sp
    }
}
