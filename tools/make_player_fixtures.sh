#!/usr/bin/env bash
# Makes the small MP3 files the media component's tests play (tests/player/fixtures/). sox synthesises
# the sound and mpv encodes it, as sox here cannot write MP3; the odd streams (free format, a lying
# header, concatenations) are then made from the encoded ones. The WAV fixtures are made by the tests.
# Prints each file's sample count as the mpg123 program decodes it, to compare with the tests' figures.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/player/fixtures
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

encode() {  # encode <wav> <mp3> <encoder options> [muxer options]
  mpv --no-config --really-quiet --o="$2" --of=mp3 --oac=libmp3lame --oacopts="$3" ${4:+--ofopts="$4"} "$1"
}
vbr=flags=+qscale,global_quality=472

# 3 s of 44.1 kHz stereo: a rising sweep on each side, distinct, so that no two moments sound alike.
sox -n -r 44100 -c 2 -b 16 "$work/sweep.wav" synth 3 sine 200:2000 sine 300:3000 vol 0.5
encode "$work/sweep.wav" "$out/sweep.mp3" b=96k

# 1 s of 22.05 kHz mono, which the player converts to the device's rate and channels as it plays.
sox -n -r 22050 -c 1 -b 16 "$work/mono.wav" synth 1 sine 500:900 vol 0.5
encode "$work/mono.wav" "$out/mono22k.mp3" b=32k

# Tones that start and end away from silence, so that the first and last frames played can be found
# in what the device received. One per rate whose frames do not map to whole device frames.
for rate in 8000 48000; do
  sox -n -r $rate -c 2 -b 16 "$work/tone$rate.wav" synth 1.3 sine 440 sine 660 vol 0.5
  encode "$work/tone$rate.wav" "$out/tone$((rate / 1000))k.mp3" b=64k
done

# CBR with no Info header: its length is estimated from the file's size and must still be counted.
encode "$work/sweep.wav" "$out/cbr-noinfo.mp3" b=32k write_xing=0

# VBR: with the encoder's Xing header, without it, and with a Xing frame count that is a lie.
sox -n -r 44100 -c 2 -b 16 "$work/vbr.wav" synth 2.5 sine 300:3000 sine 500:900 vol 0.5
encode "$work/vbr.wav" "$work/vbr-xing.mp3" "$vbr"
encode "$work/vbr.wav" "$out/vbr-noxing.mp3" "$vbr" write_xing=0
python3 - "$work/vbr-xing.mp3" "$out/vbr-lying.mp3" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
xing = data.find(b'Xing')
flags = struct.unpack('>I', data[xing + 4:xing + 8])[0]
assert flags & 1, 'no frame count'
data[xing + 8:xing + 12] = struct.pack('>I', 0x7FFFFFF0)  # frames
if flags & 2:
    data[xing + 12:xing + 16] = struct.pack('>I', 0x7FFFFFF0)  # bytes
open(sys.argv[2], 'wb').write(data)
PY

# Free format: a 48 kHz 128 kbit/s stream has no padding, so every frame is 384 bytes; with the bit
# rate index cleared (and the Info frame left out) it is a valid free-format stream.
sox -n -r 48000 -c 2 -b 16 "$work/free.wav" synth 1.2 sine 440 sine 550 vol 0.5
encode "$work/free.wav" "$work/cbr48k.mp3" b=128k write_xing=0
python3 - "$work/cbr48k.mp3" "$out/free48k.mp3" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
start = data.find(b'\xff\xfb')
assert start >= 0 and (data[start + 2] >> 4) == 9, 'expected 128 kbit/s MPEG-1 layer III'
frames = 0
for offset in range(start, len(data) - 3, 384):
    assert data[offset] == 0xFF and data[offset + 1] == 0xFB and not (data[offset + 2] & 2)
    data[offset + 2] &= 0x0F
    frames += 1
open(sys.argv[2], 'wb').write(data[start:start + frames * 384])
PY

# Concatenated streams: two of the same rate, and a 44.1 kHz one followed by a 22.05 kHz one.
sox -n -r 44100 -c 2 -b 16 "$work/a.wav" synth 1 sine 440 vol 0.5
sox -n -r 22050 -c 2 -b 16 "$work/b.wav" synth 1 sine 660 vol 0.5
encode "$work/a.wav" "$work/a.mp3" b=64k
encode "$work/a.wav" "$work/a2.mp3" b=96k
encode "$work/b.wav" "$work/b.mp3" b=64k
cat "$work/a.mp3" "$work/a2.mp3" >"$out/concat.mp3"
cat "$work/a.mp3" "$work/b.mp3" >"$out/mixed-rate.mp3"

# A tone cut into three MP3s at frames that are no multiple of an MP3 frame, for the gapless test: the
# tone as tests/player/GaplessTest.cpp computes it. The encoder here drops its last frames and writes an
# Info frame whose count and padding do not match, so each part is encoded with a second of silence
# after it and cut after the frames that hold it, and its Info frame then tells libmpg123 the count
# and the padding that leave exactly the part's frames.
python3 - "$work" <<'PY'
import math, struct, sys, wave
lengths = [20000, 25000, 21150]
start = 0
for index, frames in enumerate(lengths):
    with wave.open(f'{sys.argv[1]}/cut{index + 1}.wav', 'wb') as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(44100)
        data = bytearray()
        for frame in range(start, start + frames):
            t = frame / 44100
            data += struct.pack('<hh', round(8000 * math.sin(2 * math.pi * 441 * t + 0.5)),
                                round(6000 * math.sin(2 * math.pi * 613 * t + 1.0)))
        out.writeframes(bytes(data) + bytes(4 * 44100))
    start += frames
PY
for part in 1:20000 2:25000 3:21150; do
  encode "$work/cut${part%%:*}.wav" "$work/cut${part%%:*}.mp3" b=192k
  python3 - "$work/cut${part%%:*}.mp3" "$out/cut${part%%:*}.mp3" "${part##*:}" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
wanted = int(sys.argv[3])
kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
first = data.find(b'\xff\xfb')
ends, at = [], first
while at + 4 <= len(data) and data[at] == 0xFF and (data[at + 1] & 0xE0) == 0xE0:
    assert (data[at + 2] >> 2) & 3 == 0, 'expected 44.1 kHz'
    at += 144000 * kbps[data[at + 2] >> 4] // 44100 + ((data[at + 2] >> 1) & 1)
    ends.append(at)
info = data.find(b'Info')
flags = struct.unpack('>I', data[info + 4:info + 8])[0]
assert flags & 3 == 3, 'expected a frame and a byte count'
lame = info + 16 + 100 * bool(flags & 4) + 4 * bool(flags & 8)
delay = (data[lame + 21] << 4) | (data[lame + 22] >> 4)
# libmpg123 skips the delay and its own 529 frames: enough frames to hold those and the part.
frames = -(-(delay + 529 + wanted) // 1152)
assert frames < len(ends), 'the encoding is shorter than the part'
data = data[:ends[frames]]
padding = frames * 1152 - delay - wanted
data[info + 8:info + 16] = struct.pack('>II', frames, len(data) - first)
data[lame + 21:lame + 24] = bytes([delay >> 4, ((delay & 15) << 4) | (padding >> 8), padding & 255])
open(sys.argv[2], 'wb').write(data)
PY
done

# Seeds for the fuzz targets: the smallest of each kind.
mkdir -p fuzz/corpus/mp3 fuzz/corpus/wav
cp "$out/mono22k.mp3" "$out/free48k.mp3" fuzz/corpus/mp3/
head -c 3000 "$out/vbr-lying.mp3" >fuzz/corpus/mp3/vbr-lying-head.mp3
sox -n -r 8000 -c 1 -b 16 fuzz/corpus/wav/pcm16.wav synth 0.05 sine 440
sox -n -r 8000 -c 2 -b 8 fuzz/corpus/wav/pcm8.wav synth 0.05 sine 440
sox -n -r 8000 -c 1 -e floating-point -b 32 fuzz/corpus/wav/float.wav synth 0.05 sine 440
sox -n -r 8000 -c 1 -e a-law fuzz/corpus/wav/alaw.wav synth 0.05 sine 440

for file in "$out"/*.mp3; do
  printf '%-24s %8d samples per channel (mpg123)\n' "$(basename "$file")" \
    $(($(mpg123 -q -s --stereo "$file" 2>/dev/null | wc -c) / 4))
done
ls -l "$out"
