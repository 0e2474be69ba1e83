#!/usr/bin/env bash
# render_thumbnails.sh TOOL ARGS... — runs vt_effect_thumbnails under a virtual X display, where the
# OpenGL effects engine can start. Without xvfb-run it runs on whatever display there is; when the run
# under xvfb-run fails (the X server would not start, the GL driver crashed), it runs again with no
# display at all, which renders the CPU effects and leaves the GPU ones to the painter's stand-ins.
set -u
tool=$1
shift
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 320x240x24" "$tool" "$@" && exit 0
  echo "render_thumbnails: the run under xvfb-run failed (status $?); rendering again without OpenGL" >&2
  exec env -u DISPLAY -u WAYLAND_DISPLAY "$tool" "$@"
fi
echo "render_thumbnails: no xvfb-run here; rendering on the current display, if any"
exec "$tool" "$@"
