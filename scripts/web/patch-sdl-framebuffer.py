#!/usr/bin/env python3
"""Makes SDL's Emscripten framebuffer present opaque pixels without a script loop.

    patch-sdl-framebuffer.py SDL_SOURCE_DIR

SDL's Emscripten_UpdateWindowFramebuffer copies the window surface into the
canvas and then sets every pixel's alpha byte from JavaScript, one byte at a
time: 1.3 million stores for a 1440 x 900 frame, which a script runs slowly
until the browser has optimised it, so on a slow tablet the game's first
frame spent some 200 ms there. The surface's format (BGR888) leaves that byte
unused, so compiled code sets it before the copy instead: the same pixels
reach the canvas. Applied to the browser build's SDL only; fails, leaving the
file as it was, when the source no longer reads as expected.
"""
import os
import sys

FILE = os.path.join('src', 'video', 'emscripten', 'SDL_emscriptenframebuffer.c')

C_BEFORE = '''    /* Send the data to the display */

    MAIN_THREAD_EM_ASM({'''
C_AFTER = '''    /* Kettavo: the canvas takes opaque pixels. The surface's unused top
       byte is set here, in compiled code, rather than by the script below a
       byte at a time. */
    {
        Uint32 *pixel = (Uint32 *) surface->pixels;
        Uint32 *const end = pixel + (surface->pitch / 4) * surface->h;
        while (pixel < end) {
            *pixel++ |= 0xff000000u;
        }
    }

    /* Send the data to the display */

    MAIN_THREAD_EM_ASM({'''

JS_START = '            var data8 = SDL2.data8;\n'
JS_END = '        SDL2.ctx.putImageData(SDL2.image, 0, 0);'


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    path = os.path.join(argv[1], FILE)
    with open(path, encoding='utf-8') as f:
        text = f.read()
    if text.count(C_BEFORE) != 1 or text.count(JS_START) != 1 or text.count(JS_END) != 1:
        sys.stderr.write(f'patch-sdl-framebuffer: {path} is not as expected\n')
        return 1
    text = text.replace(C_BEFORE, C_AFTER)
    start = text.index(JS_START)
    end = text.index(JS_END)
    # The alpha loop sits between the copy into data32 and putImageData; the
    # braces of the branch it is in close just before putImageData.
    loop = text[start:end]
    closing = '        }\n\n'
    if not loop.endswith(closing):
        sys.stderr.write(f'patch-sdl-framebuffer: {path}: the alpha loop is not where expected\n')
        return 1
    text = text[:start] + closing + text[end:]
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
