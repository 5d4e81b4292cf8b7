// shapes.h: the raster primitives the family's screens are drawn with, on
// any SDL surface: rounded rectangles (filled and outlined), ellipse outlines,
// constant-alpha layers and images placed by an anchor point.
#pragma once

#include <SDL.h>

#include "geometry.h"

// Fills area, cut to the surface's clip rectangle, with color: the pixels
// SDL_FillRect would write, written faster on 32-bit surfaces (SDL's fill
// bypasses the cache, which the presentation then pays for when reading the
// frame back). The whole surface when area is null.
void fill_rect(SDL_Surface* surface, const Rect* area, Color color);

// Corner radii are clamped to half the shorter side (and to 0 from below).
// Shape edges are antialiased by pixel coverage; straight edges on integer
// coordinates stay crisp, and every shape is mirror-symmetric in its rect.
// Colours go through SDL_MapRGB with the surface's own format, and drawing
// respects the surface's clip rectangle.
void fill_rounded_rect(SDL_Surface* surface, const Rect& rect, Color color, int radius);

// The outline lies inside rect: its outer edge on rect's edge, growing inwards
// by width pixels. The inner corners have radius max(0, radius - width).
void rounded_rect_outline(SDL_Surface* surface, const Rect& rect, Color color, int width,
                          int radius);

// Outline of the ellipse inscribed in rect, width pixels wide, inwards.
void ellipse_outline(SDL_Surface* surface, const Rect& rect, Color color, int width);

// Blends a layer of colour at a constant alpha (0-255) over area.
void blend_layer(SDL_Surface* surface, const Rect& area, Color color, Uint8 alpha);

// Which point of an image a placement names.
enum class Anchor { TopLeft, TopRight, Center, MidLeft, MidTop };

// Where an image of w x h lands when its anchor point is placed at p
// (halves rounded down, as Rect's anchors).
constexpr Rect anchored_rect(Anchor anchor, Point p, int w, int h) {
  switch (anchor) {
    case Anchor::TopRight:
      return Rect::topright_at(p, w, h);
    case Anchor::Center:
      return Rect::centered_at(p, w, h);
    case Anchor::MidLeft:
      return Rect::midleft_at(p, w, h);
    case Anchor::MidTop:
      return Rect::midtop_at(p, w, h);
    case Anchor::TopLeft:
      break;
  }
  return {p.x, p.y, w, h};
}

// Draws image onto surface with its anchor at p, honouring the image's blend
// mode (text images from Font::render blend by their alpha). Returns where it
// was placed; a null image draws nothing and gives an empty rect at p.
Rect blit_at(SDL_Surface* surface, SDL_Surface* image, Anchor anchor, Point p);
