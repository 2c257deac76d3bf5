#!/bin/sh
# Stands where the host's LAME is run by HFAudio in its tests (HFAUDIO_LAME names this file).
# It writes its process id into the file that HFAUDIO_TEST_PID names, then, as
# HFAUDIO_TEST_ENCODER says:
#   lame     runs LAME
#   late     runs LAME after a pause, as a host slow to start it does: LAME opens its output late
#   endless  appends to its output file, by name, for ever
# The output file is the last argument.
echo $$ > "$HFAUDIO_TEST_PID"
case "$HFAUDIO_TEST_ENCODER" in
  late) sleep 1 ;;
  endless)
    eval "out=\${$#}"
    while :; do printf x >> "$out"; sleep 0.1; done ;;
esac
exec lame "$@"
