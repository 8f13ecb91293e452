#!/usr/bin/env bash
# The game's music and sound effects, synthesised with sox (no downloads), into
# GENERATED/sounds/:
#   music_loop.ogg            8 s background loop (120 bpm, four chords, bass and a soft kick)
#   tap.wav                   button tap
#   verdict_laughed.wav       falling "wah-wah" for a laugh
#   verdict_straight_face.wav rising chime for a straight face
#   stats_countup.wav         short tick, repeated while the stats count up
#   prompt.wav                two-note ding for a prompt
# Usage: sounds.sh GENERATED
set -euo pipefail
out="$1/sounds"
rm -rf "$out"
mkdir -p "$out"
tmp="$(mktemp -d "$out/.tmp.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
rate=44100
s() { sox -q -V1 "$@"; }

# A plucked note: NAME SECONDS NOTE
note() { s -n -r $rate -c 1 -b 16 "$tmp/$1.wav" synth "$2" pluck "$3" fade 0 "$2" "$(awk "BEGIN { print $2 * 0.6 }")" vol 0.5; }

# Music: one 2 s bar per chord, a bass note per bar, a kick on every beat.
bars=()
i=0
for chord in "C4 E4 G4 C3" "A3 C4 E4 A2" "F3 A3 C4 F2" "G3 B3 D4 G2"; do
  set -- $chord
  note "n1" 2 "$1"; note "n2" 2 "$2"; note "n3" 2 "$3"
  s -n -r $rate -c 1 "$tmp/bass.wav" synth 2 sine "$4" fade 0.02 2 0.3 vol 0.6
  s -m "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/bass.wav" "$tmp/bar$i.wav"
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
fx stats_countup synth 0.05 square 1800 lowpass 4000 fade 0 0.05 0.04 vol 0.35
note p1 0.3 G5; note p2 0.5 E5
s "$tmp/p1.wav" "$tmp/p2.wav" "$tmp/prompt.wav" norm -5

mv "$tmp"/{music_loop.ogg,tap.wav,verdict_laughed.wav,verdict_straight_face.wav,stats_countup.wav,prompt.wav} "$out/"
