#!/bin/sh
# Runs a window test on its own virtual X display. The engine's GPU paths are
# turned off, since the virtual display has no GPU.
export WEBKIT_DISABLE_COMPOSITING_MODE=1
export WEBKIT_DISABLE_DMABUF_RENDERER=1
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
