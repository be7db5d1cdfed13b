#!/bin/sh
# Runs a program on a virtual X server of its own: on_display.sh program [arguments...]
# The server picks a free display itself and names it only once it accepts clients, so runs in
# parallel never take one number twice and the program never starts before its server. The server
# does not reset when its last client leaves: a program that ends its GUI and starts it again would
# otherwise be refused while the reset runs.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/on_display.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT INT TERM

# Under a loaded machine the server may take long to come up; give up after two minutes.
tries=1200
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "on_display.sh: the virtual X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  tries=$((tries - 1))
  if [ "$tries" -le 0 ]; then
    echo "on_display.sh: the virtual X server gave no display within two minutes" >&2
    exit 1
  fi
  sleep 0.1
done

DISPLAY=":$(head -n 1 "$dir/display")" "$@"
