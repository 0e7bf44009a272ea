#!/usr/bin/env python3
"""Opens a WAV file the simulator wrote (--sound-wav) as any player would, with Python's wave
module, and checks it: mono, 16-bit samples at the sound output's rate, as long as the run, and
silent until the first sound, which comes within the given window.

usage: check_sound_wav.py FILE RUN_SECONDS FIRST_SOUND_FROM FIRST_SOUND_TO
Prints one line "wav: ..." and exits 0 when every check holds.
"""
import array
import sys
import wave


def main():
    path, run_s, first_from, first_to = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    with wave.open(path, "rb") as w:
        channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        samples = array.array("h", w.readframes(frames))
    if sys.byteorder != "little":
        samples.byteswap()
    problems = []
    if channels != 1 or width != 2:
        problems.append("%d channels of %d bytes" % (channels, width))
    if abs(rate - 44100) > 2:  # 44.1 kHz as the converter's timer makes it
        problems.append("rate %d" % rate)
    if frames != int(run_s * rate) or len(samples) != frames:
        problems.append("%d frames (%d read), not %d" % (frames, len(samples), int(run_s * rate)))
    first = next((i for i, v in enumerate(samples) if v != 0), None)
    if first is None or not first_from <= first / rate <= first_to:
        problems.append("first sound at %s" % ("none" if first is None else "%.3f s" % (first / rate)))
    sounding = sum(1 for v in samples if v != 0) / rate
    print("wav: %d channel, %d bits, %d Hz, %.3f s, first sound at %.3f s, %.1f s sounding%s" % (
        channels, 8 * width, rate, frames / rate, (first or 0) / rate, sounding,
        "" if not problems else "; WRONG: " + ", ".join(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
