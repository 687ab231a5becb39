#!/usr/bin/env bash
# Builds the game's 42 sound cues into assets/sounds/ from espeak-ng lines and sox synthesis.
# Every cue ends up as 22050 Hz mono 16-bit PCM, trimmed of leading silence, peaking at -3 dBFS.
# Usage: tools/make_sounds.sh   (re-runnable; prints nothing but errors)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/assets/sounds"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -R seeds sox's noise and dither the same way on every run, so with the same tools a re-run
# rewrites identical files. -V1 keeps sox quiet except for real errors.
sox=(sox -R -V1)
# Intermediate files stay in float so that chains of effects do not pile up dither.
fmt=(-r 22050 -c 1 -b 32 -e floating-point)
maxSeconds=3

# finish NAME SRC [effects...]: applies the effects, trims silence, caps the length, normalises
# and writes assets/sounds/NAME.
finish() {
  local name=$1 src=$2
  shift 2
  # Headroom first: the effects below may raise peaks, and sox clips at every stage.
  "${sox[@]}" "$src" "${fmt[@]}" "$tmp/shaped.wav" gain -12 "$@" highpass 25 gain -n -3
  # Leading silence goes so the cue lands on its moment; trailing silence and faint tails only
  # waste space. The thresholds are relative to the peak, as the shaped sound is normalised.
  "${sox[@]}" "$tmp/shaped.wav" "$tmp/trimmed.wav" \
    silence 1 0.001 -50d reverse silence 1 0.001 -38d reverse
  local len
  len=$(soxi -D "$tmp/trimmed.wav")
  local cap=()
  if awk -v l="$len" -v m="$maxSeconds" 'BEGIN { exit !(l > m) }'; then
    cap=(trim 0 "$maxSeconds" fade t 0 "$maxSeconds" 0.25)
  fi
  "${sox[@]}" "$tmp/trimmed.wav" -r 22050 -c 1 -b 16 -e signed-integer "$tmp/final.wav" \
    "${cap[@]}" fade t 0.002 -0 0.02 gain -n -3
  mv "$tmp/final.wav" "$out/$name"
}

# speak KEY VOICE PITCH SPEED TEXT: espeak-ng's plain reading of TEXT into $tmp/KEY.wav.
speak() {
  espeak-ng -v "$2" -p "$3" -s "$4" -w "$tmp/$1.wav" "$5"
}

# line NAME VOICE PITCH SPEED TEXT [effects...]: a spoken cue, shaped by the effects.
line() {
  local name=$1 voice=$2 pitch=$3 speed=$4 text=$5
  shift 5
  speak line "$voice" "$pitch" "$speed" "$text"
  finish "$name" "$tmp/line.wav" "$@"
}

# place OUT SRC SECONDS: SRC delayed by SECONDS, so several sounds can be mixed on one timeline.
place() {
  "${sox[@]}" "$2" "${fmt[@]}" "$1" pad "$3"
}

# mix OUT IN...: sums the inputs (sox scales them; finish normalises afterwards).
mix() {
  local dst=$1
  shift
  if [ $# -eq 1 ]; then
    cp "$1" "$dst"
  else
    "${sox[@]}" -m "$@" "${fmt[@]}" "$dst"
  fi
}

# A small linear congruential generator, so crowd timings are scattered but identical every run.
rngState=12345
rand() { # rand MAX -> integer in [0, MAX) in $r
  rngState=$(( (rngState * 1103515245 + 12345) % 2147483648 ))
  r=$(( (rngState / 65536) % $1 ))
}

# clap KEY: one hand clap, a burst of band-passed noise with a fast decay and its own colour.
clap() {
  rand 1500
  local centre=$((900 + r))
  rand 20
  local len
  len=$(awk -v n="$r" 'BEGIN { printf "%.3f", 0.05 + n / 1000 }')
  "${sox[@]}" -n "${fmt[@]}" "$tmp/$1.wav" synth "$len" whitenoise gain -12 \
    bandpass "$centre" 1.2q fade q 0.001 "$len" "$(awk -v l="$len" 'BEGIN { print l - 0.002 }')"
}

# crowd OUT SECONDS CLAPS: an audience clapping for SECONDS, densest near the start.
crowd() {
  local dst=$1 seconds=$2 claps=$3 parts=() i at
  for ((i = 0; i < claps; i++)); do
    clap "c$i"
    rand 1000
    # Squaring the spread bunches the claps towards the start, as a burst of applause dies away.
    at=$(awk -v n="$r" -v s="$seconds" 'BEGIN { x = n / 1000; printf "%.3f", x * x * (s - 0.1) }')
    place "$tmp/p$i.wav" "$tmp/c$i.wav" "$at"
    parts+=("$tmp/p$i.wav")
  done
  mix "$dst" "${parts[@]}"
}

# --- Match sounds -----------------------------------------------------------------------------

# A paddle meeting the puck: a hard plastic click over a short low knock.
"${sox[@]}" -n "${fmt[@]}" "$tmp/knock.wav" synth 0.28 sine 210-55 gain -12 fade q 0 0.28 0.27 gain -n -6
"${sox[@]}" -n "${fmt[@]}" "$tmp/click.wav" synth 0.03 whitenoise gain -12 highpass 2500 fade q 0 0.03 0.029 gain -n -10
mix "$tmp/dodge.wav" "$tmp/knock.wav" "$tmp/click.wav"
finish "dodge.wav" "$tmp/dodge.wav" lowpass 6000

# The player's goal: a shout of joy, then the crowd joins in.
speak woo en+f3 85 190 "Yes! What a shot!"
crowd "$tmp/cheerclaps.wav" 1.3 24
"${sox[@]}" -n "${fmt[@]}" "$tmp/cheerbed.wav" synth 1.3 pinknoise gain -12 bandpass 1200 0.8q \
  fade t 0.2 1.3 0.8
mix "$tmp/cheercrowd.wav" "$tmp/cheerclaps.wav" "$tmp/cheerbed.wav"
"${sox[@]}" "$tmp/cheercrowd.wav" "${fmt[@]}" "$tmp/cheerlate.wav" gain -n -15 pad 0.5
"${sox[@]}" "$tmp/woo.wav" "${fmt[@]}" "$tmp/wooloud.wav" gain -12 pitch 200 gain -n -6
mix "$tmp/woowee.wav" "$tmp/wooloud.wav" "$tmp/cheerlate.wav"
finish "woowee.wav" "$tmp/woowee.wav"

# The computer's goal: a long sinking groan.
line "amidead.wav" en+m7 15 105 "Ohhh no... ugh." \
  pitch -300 bend 0.6,-400,0.8 tremolo 6 30 reverb 30

# Paddle Free toggled.
line "Noonehas.wav" en-us+m2 55 180 "No one has ever played like that!" echo 0.8 0.7 60 0.25

# The Stop button.
line "Goaway.wav" en-gb+m5 40 170 "Leaving already? Off you go." reverb 20

# The login button: a short drum groove of kick, snare and hi-hat.
"${sox[@]}" -n "${fmt[@]}" "$tmp/kick.wav" synth 0.3 sine 150-42 gain -6 fade q 0.002 0.3 0.28 gain -n -3
"${sox[@]}" -n "${fmt[@]}" "$tmp/snarenoise.wav" synth 0.18 whitenoise gain -12 bandpass 3000 1q \
  fade q 0.001 0.18 0.17
"${sox[@]}" -n "${fmt[@]}" "$tmp/snaretone.wav" synth 0.12 triangle 190-160 gain -12 fade q 0.001 0.12 0.11
mix "$tmp/snaremix.wav" "$tmp/snarenoise.wav" "$tmp/snaretone.wav"
"${sox[@]}" "$tmp/snaremix.wav" "${fmt[@]}" "$tmp/snare.wav" gain -n -6
"${sox[@]}" -n "${fmt[@]}" "$tmp/hat.wav" synth 0.05 whitenoise gain -18 highpass 7000 fade q 0.001 0.05 0.045 gain -n -14
beatParts=()
step=0
for hit in kick hat snare hat kick kick snare hat kick hat snare snare; do
  at=$(awk -v s="$step" 'BEGIN { printf "%.3f", s * 0.15 }')
  place "$tmp/b$step.wav" "$tmp/$hit.wav" "$at"
  beatParts+=("$tmp/b$step.wav")
  step=$((step + 1))
done
mix "$tmp/beat.wav" "${beatParts[@]}"
finish "beat.wav" "$tmp/beat.wav"

# --- Login window -----------------------------------------------------------------------------

line "Names.wav" en-us+f2 60 160 "Please type a name first." treble 3
line "Get Ready to Rumble.wav" en-us+m3 25 165 "Players ready. Let the match begin!" \
  pitch -150 bass 4 echo 0.8 0.6 120 0.25 reverb 20

# --- Results ----------------------------------------------------------------------------------

crowd "$tmp/applauseclapsraw.wav" 1.8 70
"${sox[@]}" "$tmp/applauseclapsraw.wav" "${fmt[@]}" "$tmp/applauseclaps.wav" gain -n -6
"${sox[@]}" -n "${fmt[@]}" "$tmp/applausebed.wav" synth 1.8 pinknoise gain -20 bandpass 1500 0.7q \
  fade t 0.15 1.8 1.1 gain -n -18
mix "$tmp/applause.wav" "$tmp/applauseclaps.wav" "$tmp/applausebed.wav"
finish "Applause.wav" "$tmp/applause.wav" reverb 25

# Boos: a handful of low voices drawn out under a dark rumble.
booParts=()
for voiceSettings in "en+m1 10 0" "en+m3 25 0.08" "en+m7 5 0.15" "en+croak 20 0.05" "en+m2 35 0.22"; do
  read -r voice pitch delay <<<"$voiceSettings"
  speak "boo_$voice" "$voice" "$pitch" 80 "boo"
  "${sox[@]}" "$tmp/boo_$voice.wav" "${fmt[@]}" "$tmp/boostart_$voice.wav" silence 1 0.001 -50d
  "${sox[@]}" "$tmp/boostart_$voice.wav" "${fmt[@]}" "$tmp/boolong_$voice.wav" \
    gain -12 tempo 0.4 pitch -300 fade t 0.05 -0 0.5 gain -n -6 pad "$delay"
  booParts+=("$tmp/boolong_$voice.wav")
done
"${sox[@]}" -n "${fmt[@]}" "$tmp/boorumble.wav" synth 1.6 brownnoise gain -18 lowpass 350 \
  fade t 0.3 1.6 0.6 gain -n -12
booParts+=("$tmp/boorumble.wav")
mix "$tmp/boo.wav" "${booParts[@]}"
finish "boo.wav" "$tmp/boo.wav" lowpass 2500 reverb 30

line "killed Mullo.wav" en-gb-x-rp+m4 45 175 "Mullo is out, flattened!" \
  echo 0.8 0.6 90 0.3

# --- About window -----------------------------------------------------------------------------

# A silly raspberry: a wobbling low buzz that sags in pitch, then a little puff of air.
"${sox[@]}" -n "${fmt[@]}" "$tmp/buzz.wav" synth 0.8 square 95-55 gain -12 tremolo 23 70 \
  bend 0.1,200,0.2 0.1,-400,0.35 lowpass 500 overdrive 8 fade q 0.02 0.8 0.25 gain -n -6
"${sox[@]}" -n "${fmt[@]}" "$tmp/puff.wav" synth 0.25 brownnoise gain -12 lowpass 800 fade q 0.01 0.25 0.2 \
  gain -n -14 pad 0.7
mix "$tmp/ifart.wav" "$tmp/buzz.wav" "$tmp/puff.wav"
finish "ifart.wav" "$tmp/ifart.wav"

line "baz.wav" en-gb+m6 60 175 "Hey! That tickles!"
line "slave.wav" en-gb+m6 35 165 "Still coding. Send coffee." pitch -100 reverb 15
line "unfair.wav" en-us+m4 90 170 "Hey! No fair!" pitch 250

# --- Characters -------------------------------------------------------------------------------

line "mullo.wav" en+m4 80 185 "Mullo wants to play!" pitch 300 chorus 0.6 0.9 50 0.4 0.25 2 -t
line "obrin.wav" en-gb+m2 40 160 "Obrin here, bit queasy." tremolo 4 20

# Clicking Obrin: a gurgling heave and a splash.
speak heave en+croak 20 110 "Hurrk... bleaaargh!"
"${sox[@]}" "$tmp/heave.wav" "${fmt[@]}" "$tmp/heavewet.wav" gain -12 pitch -200 tremolo 28 60 overdrive 6 gain -n -6
"${sox[@]}" -n "${fmt[@]}" "$tmp/splash.wav" synth 0.45 brownnoise gain -12 bandpass 700 1.5q \
  fade q 0.005 0.45 0.4 gain -n -10 pad 1.1
mix "$tmp/barfed.wav" "$tmp/heavewet.wav" "$tmp/splash.wav"
finish "Barfed.wav" "$tmp/barfed.wav"

line "Beefcake.wav" en-us+m1 10 165 "Tubric is pumped and ready!" pitch -250 bass 8 overdrive 3
line "TZolgar.wav" en+m1 20 155 "Tubric is now Zolgar!" \
  pitch -350 flanger 0 3 -20 80 0.4 echo 0.8 0.7 150 0.35
line "jorvin.wav" en-gb-scotland+m3 50 165 "Jorvin takes the table."
line "lumeno.wav" en+f4 75 160 "Lumeno is glowing tonight!" \
  pitch 150 chorus 0.6 0.9 55 0.4 0.25 2 -s reverb 50 60
line "Chef.wav" en-us-nyc+m2 55 175 "Chef is cooking up a win!" treble 2
line "Chef vs Lumeno.wav" en-us+m5 60 200 "Chef versus Lumeno. Let it sizzle!" \
  echo 0.8 0.6 70 0.3
line "Dravok.wav" en+m7 5 160 "Dravok has arrived. Tremble!" \
  pitch -450 overdrive 4 echo 0.8 0.7 180 0.3 reverb 25
line "Dravok vs Lumeno.wav" en-us+m3 45 200 "Dravok versus Lumeno: dark meets light!" \
  phaser 0.8 0.74 3 0.4 0.5 -t reverb 30
line "Death.wav" en+whisper 10 125 "Death has entered the rink." \
  pitch -500 reverb 80 60 100 echo 0.8 0.6 300 0.3
line "Fostro.wav" en-029+m3 45 160 "Uncle Fostro wants a turn!"
line "grandpa.wav" en+grandpa 30 160 "Back in my day, pucks were square!" tremolo 7 35
line "Gusk.wav" en+croak 5 140 "Gusk is hungry for goals." pitch -300 overdrive 5 lowpass 3000
line "Mr Blomp.wav" en+m6 65 170 "Mister Blomp goes blomp!" pitch -100 echo 0.8 0.5 45 0.35
line "Mr Hat.wav" en-gb-x-rp+m5 45 165 "Mister Hat tips his hat to you."
line "Mr Tuvold.wav" en-gb-x-rp+m8 30 165 "Mister Tuvold, shall we begin?" reverb 15
line "Orvek.wav" en-us+m6 60 220 "Orvek is quick. Keep up!"
line "Pelna.wav" en+f2 55 160 "Pelna is ready to win." reverb 15
line "quibbs.wav" en+f5 95 230 "Quibbs! Hee hee, catch me!" pitch 400
line "Tegg.wav" en+klatt 40 150 "Tegg rolls up to play." flanger 0 2 0 90 8 tremolo 60 40
line "Ulmaro.wav" en+whisper 50 150 "Ulmaro watches, and waits." reverb 50 50 80
line "Yelmo.wav" en+m8 35 130 "Yawn, Yelmo is up."
line "Zub.wav" en+f1 99 190 "Zub! Goo goo, ball!" pitch 600

# Animals: no words, just their calls.
# Cow: a low reedy tone that swells from a hum into an open "ooo" and droops at the end.
"${sox[@]}" -n "${fmt[@]}" "$tmp/mootone.wav" synth 1.5 sawtooth 105 gain -12 \
  bend 0.05,250,0.4 0.45,-450,0.5 tremolo 5 15 lowpass 900 lowpass 700 fade h 0.25 1.5 0.45 gain -n -6
"${sox[@]}" -n "${fmt[@]}" "$tmp/moobreath.wav" synth 1.5 pinknoise gain -34 bandpass 500 1q \
  fade h 0.3 1.5 0.5 gain -n -26
mix "$tmp/cow.wav" "$tmp/mootone.wav" "$tmp/moobreath.wav"
finish "cow.wav" "$tmp/cow.wav" bass 6 reverb 15

# Kitty: a high voice's "mee-ow", lifted seven semitones and bent up then down like a cat's call.
speak meow en+f4 90 115 "mee-ow"
finish "kitty.wav" "$tmp/meow.wav" pitch 700 bend 0.02,300,0.2 0.05,-500,0.4
