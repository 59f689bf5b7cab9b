# Sourced after window_check.sh by the checks of the composer's writing help: a new mail written as
# a person would, and the rewrite tray opened on it.

headings() { names_tree | nodes_in heading '^New mail$' | wc -l | tr -d ' '; }
# "c", then ann@example.com and the subject given: the keyboard is left in the new mail's body.
start_new_mail() {  # subject
  timeout 10 xdotool windowfocus --sync "$window"
  expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 8) -ge 8 ]] && echo yes || echo no)"
  xdotool key c
  expect "c opens a new mail" 1 "$(wait_for 1 headings)"
  sleep 0.5
  xdotool type --delay 30 'ann@example.com, '
  xdotool key Return
  sleep 0.3
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.3
}
# A new mail about "Samples" with one line in its body, and Ctrl+J pressed on it.
write_and_open() {
  start_new_mail Samples
  xdotool type --delay 20 'thanks for the samples, thursday works for me'
  sleep 0.5
  xdotool key ctrl+j
}
# The tray's own "Rewrite": the composer bar's button of that name carries its key as a description.
disclosure_rows() { names_tree | awk -F'\t' '$2 == "push button" && $3 == "Rewrite" && $4 == ""' | wc -l | tr -d ' '; }
# The name of the tray's alternative N of 3; empty until it shows.
alternative() { names_tree | awk -F'\t' -v n="$1" '$2 == "push button" && index($3, "Alternative " n " of 3: ") == 1 { print $3; exit }'; }
# What the status bar spoke, when it is the text given.
announced() { names_tree | awk -F'\t' -v text="$1" '$2 == "status bar" && $3 == text { print $3; exit }'; }
# The whole body, copied by Ctrl+A Ctrl+C from the focused body and read back from the X clipboard.
copied_body() {
  sleep 0.5
  xdotool key ctrl+a ctrl+c
  /usr/bin/python3 "$here/x_clipboard.py" 5
}
