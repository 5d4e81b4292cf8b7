#!/usr/bin/env bash
# The browser's SDL stack and Korean font (scripts/build-sdl-deps.sh web).
#
#   PREFIX=$(scripts/build-web-deps.sh | tail -n1)
#
# Consumers configure with
#   emcmake cmake -DCMAKE_PREFIX_PATH=$PREFIX -DCMAKE_FIND_ROOT_PATH=$PREFIX
# (Emscripten's toolchain searches only its root paths; without the second
# flag its own stand-in SDL2 config wins).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/build-sdl-deps.sh" web
