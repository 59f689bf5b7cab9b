#!/usr/bin/env bash
# Dictation into a new mail from a WAV file, through the real pipeline: the check speaks a sentence
# into a WAV file with espeak-ng (followed by silence, as a speaker pauses), the program reads it
# at recording speed in place of the microphone (--dictation-audio), and the real recogniser with
# the packaged US-English speech model hears it; nothing stands in. "c", a recipient and a subject,
# then Ctrl+D in the body: once the file ends "Dictated N words" is spoken and the body holds at
# least half of the sentence's words in their order (the recogniser's own test holds it to the
# same share of this sentence).
# Usage: run_under_xvfb dbus-run-session -- check_dictation_wav.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/composer_steps.sh"

sentence="i will send you the report on monday"
# The stock model hears synthetic speech unevenly: this sentence in this voice at 130 words a
# minute came back with seven of its eight words in every trial run (at 150, with five).
espeak-ng -v en-us+f2 -s 130 -w "$home/spoken.wav" "$sentence" || { echo "FAIL: espeak-ng could not speak"; exit 1; }
sox "$home/spoken.wav" "$home/speech.wav" pad 0.5 1.5 || { echo "FAIL: sox could not pad the speech"; exit 1; }

start_velmo --window-size=1280x800 --scenario=small --dictation-audio="$home/speech.wav"
start_new_mail Report
xdotool key ctrl+d
# "Dictated N words", spoken once the recogniser settled the file's words into the body.
dictated() { names_tree | awk -F'\t' '$2 == "status bar" && $3 ~ /^Dictated (one word|[0-9]+ words)$/ { print "spoken"; exit }'; }
expect "the end of the file ends the dictation, which says so" spoken "$(wait_long spoken 240 dictated)"
body=$(copied_body)
overlap=$(/usr/bin/python3 - "$sentence" "$body" <<'PY'
import sys
# The share of the sentence's words heard in their order (the longest common run, not adjacent).
said, heard = sys.argv[1].lower().split(), sys.argv[2].lower().replace(",", " ").replace(".", " ").split()
common = [[0] * (len(heard) + 1) for _ in range(len(said) + 1)]
for i in range(1, len(said) + 1):
    for j in range(1, len(heard) + 1):
        common[i][j] = common[i - 1][j - 1] + 1 if said[i - 1] == heard[j - 1] else max(common[i - 1][j], common[i][j - 1])
print("enough" if common[-1][-1] * 2 >= len(said) else "too few")
PY
)
echo "the body heard: $body"
expect "the body holds the dictated words" enough "$overlap"
stop_velmo
finish
