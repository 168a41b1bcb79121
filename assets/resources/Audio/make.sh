#!/usr/bin/env bash
# Makes the Ogg files here from their sources. They are committed, so only someone who changes a sound needs this, and
# with it the packages abcmidi, fluidsynth, fluid-soundfont-gm and sox.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tune NAME BEATS BEATS-PER-MINUTE: what rings on after the last beat is folded into the start, so the loop has no seam.
tune() {
    local length
    length=$(awk "BEGIN { print $2 * 60 / $3 }")
    abc2midi "Music/$1.abc" -o "$work/tune.mid" -silent
    fluidsynth -niq -g 0.4 -r 32000 -F "$work/tune.wav" /usr/share/sounds/sf2/FluidR3_GM.sf2 "$work/tune.mid"
    sox -R -m "|sox $work/tune.wav -p trim 0 $length" "|sox $work/tune.wav -p trim $length" -C 0 "Music/$1.ogg" gain -n -7
}

# effect NAME PIPE...: mixes the pipes.
effect() {
    local name=$1
    shift
    sox -R -m "$@" "|sox -n -r 32000 -c 1 -p trim 0 0.01" -C 2 "Effects/$name.ogg" gain -n -5
}

# voice START LENGTH WAVE PITCH [EFFECT...]: one note that dies away.
voice() {
    echo "|sox -R -n -r 32000 -c 1 -p synth $2 $3 $4 gain -9 ${*:5} fade t 0.004 $2 $(awk "BEGIN { print $2 - 0.005 }") pad $1"
}

# arpeggio NAME STEP RING NOTE...
arpeggio() {
    local name=$1 step=$2 ring=$3 index=0 note voices=()
    for note in "${@:4}"; do
        voices+=("$(voice "$(awk "BEGIN { print $step * $index }")" "$ring" triangle "$note" lowpass 5000)")
        index=$((index + 1))
    done
    effect "$name" "${voices[@]}"
}

tune main_menu 48 92
tune battle 128 116
tune boss 64 144
tune match 48 112
tune rewards 32 104

for n in 1 2 3; do
    effect "tap_$n" "$(voice 0 0.09 sine $((260 + n * 45))/90)" "$(voice 0 0.04 pinknoise '' highpass 900)"
done
for n in 1 2; do
    effect "poof_$n" "$(voice 0 0.3 pinknoise '' lowpass $((700 + n * 400)))" "$(voice 0 0.16 sine $((340 + n * 90))/70)"
done
effect tap_crit "$(voice 0 0.16 sine 420/60)" "$(voice 0 0.08 pinknoise '' highpass 1500)" "$(voice 0.01 0.22 triangle E6 gain -6)"
effect slash "$(voice 0 0.16 whitenoise '' bandpass 2600 1500h)" "$(voice 0 0.12 sine 1300/320 gain -12)"
effect fairy_poof "$(voice 0 0.22 pinknoise '' lowpass 2200)" "$(voice 0.03 0.3 sine 500/1500)" "$(voice 0.2 0.35 triangle A6 gain -6)"
effect equip "$(voice 0 0.06 pinknoise '' highpass 1200)" "$(voice 0 0.12 sine 220/140)" "$(voice 0.05 0.35 triangle D6)"
effect round_count "$(voice 0 0.3 triangle A4)" "$(voice 0 0.3 sine A5 gain -6)"
effect door "$(voice 0 0.57 brownnoise '' lowpass 260)" "$(voice 0.04 0.53 sine 196/784 gain -9)" "$(voice 0.27 1.1 triangle G5 gain -6)" \
    "$(voice 0.32 1.1 triangle D6 gain -6)"
arpeggio coin_1 0.05 0.16 D6 A6
arpeggio coin_2 0.05 0.16 F#6 A6
arpeggio level_up 0.045 0.15 D5 F#5 A5 D6
arpeggio fairy_spawn 0.08 0.4 A5 B5 D6 F#6 E6 A6
arpeggio daily_rewards 0.1 0.5 G4 B4 D5 G5 B5 D6
arpeggio ladder_rewards 0.12 0.6 C5 G4 C5 E5 G5 C6
arpeggio banner_stinger 0.06 0.35 D4 A4 D5 A5
arpeggio hero_bright 0.09 0.7 D5 F#5 A5 F#5 A5 D6
arpeggio hero_bold 0.13 0.8 G3 G3 C4 G4 C5
arpeggio hero_sly 0.1 0.7 A4 C5 E5 G#5 A5
