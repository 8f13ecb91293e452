#!/usr/bin/env bash
# The game's music and sound effects, synthesised with sox (no downloads), into
# GENERATED/sounds/:
#   music_loop.ogg            8 s background loop (120 bpm, four chords, bass and a soft kick)
#   tap.wav                   button tap
#   verdict_laughed.wav       falling "wah-wah" for a laugh
#   verdict_straight_face.wav rising chime for a straight face
#   stats_reveal.wav          rising four-note arpeggio as the stats screen comes in
#   prompt.wav                two-note ding for a prompt
#   splash_jingle.wav         1.2 s chime under the splash logo
# Usage: sounds.sh GENERATED
set -euo pipefail
source "$(dirname "$0")/output.bash"
out="$(output_folder "$1" sounds)"
tmp="$(mktemp -d "$out/.tmp.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
rate=44100
s() { sox -q -V1 "$@"; }

# A plucked note: NAME SECONDS NOTE
note() { s -n -r $rate -c 1 -b 16 "$tmp/$1.wav" synth "$2" pluck "$3" fade 0 "$2" "$(awk "BEGIN { print $2 * 0.6 }")" vol 0.5; }

# Music: one 2 s bar per chord, a soft pad under the plucks so that no bar falls silent, a bass
# note per bar, a kick on every beat.
bars=()
i=0
for chord in "C4 E4 G4 C3" "A3 C4 E4 A2" "F3 A3 C4 F2" "G3 B3 D4 G2"; do
  set -- $chord
  note "n1" 2 "$1"; note "n2" 2 "$2"; note "n3" 2 "$3"
  s -n -r $rate -c 1 "$tmp/bass.wav" synth 2 sine "$4" fade 0.02 2 0.06 vol 0.6
  s -n -r $rate -c 1 "$tmp/pad.wav" synth 2 triangle "$1" triangle "$2" triangle "$3" remix - lowpass 1200 fade 0.03 2 0.03 vol 0.25
  s -m "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/bass.wav" "$tmp/pad.wav" "$tmp/bar$i.wav"
  bars+=("$tmp/bar$i.wav")
  i=$((i + 1))
done
s "${bars[@]}" "$tmp/chords.wav"
s -n -r $rate -c 1 "$tmp/kick.wav" synth 0.5 sine 90-40 fade 0 0.5 0.45 vol 0.7
s "$tmp/kick.wav" "$tmp/kicks.wav" repeat 15
s -m "$tmp/chords.wav" "$tmp/kicks.wav" -c 2 "$tmp/music.wav" norm -6 trim 0 8
s "$tmp/music.wav" -C 3 "$tmp/music_loop.ogg"

# Effects: mono 16-bit WAV.
fx() { local name="$1"; shift; s -n -r $rate -c 1 -b 16 "$tmp/$name.wav" "$@"; }
fx tap synth 0.04 sine 1400 fade 0 0.04 0.035 vol 0.6
fx verdict_laughed synth 0.7 sawtooth 480-180 tremolo 6 60 lowpass 1800 fade 0 0.7 0.2 norm -4
note c1 0.25 E5; note c2 0.6 B5
s "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/verdict_straight_face.wav" norm -4
# An arpeggio: NAME STEP_SECONDS NOTE... each note starts STEP after the one before and rings on.
arpeggio() {
  local name="$1" step="$2" parts=() k=0; shift 2
  for n in "$@"; do
    note "$name$k" 0.6 "$n"
    s "$tmp/$name$k.wav" "$tmp/$name$k.pad.wav" pad "$(awk "BEGIN { print $k * $step }")"
    parts+=("$tmp/$name$k.pad.wav")
    k=$((k + 1))
  done
  s -m "${parts[@]}" "$tmp/$name.wav" norm -4
}
arpeggio stats_reveal 0.09 C5 E5 G5 C6
arpeggio splash_jingle 0.15 G4 C5 E5 G5 C6
note p1 0.3 G5; note p2 0.5 E5
s "$tmp/p1.wav" "$tmp/p2.wav" "$tmp/prompt.wav" norm -5

mv "$tmp"/{music_loop.ogg,tap.wav,verdict_laughed.wav,verdict_straight_face.wav,stats_reveal.wav,prompt.wav,splash_jingle.wav} "$out/"
