// Drawing pieces of the interface domain: plates stretched from the
// package's button and dialog pieces, the looks of a button's states,
// labels in the game's fonts, faces cut from portraits, bars and rings.
#pragma once

#include <string>
#include <vector>

#include "Compose.h"

namespace art::ui {

// A picture stretched to w x h keeping its `edge`-pixel border unscaled in
// the direction it runs along (the corners stay sharp), the border itself
// scaled by `edgeScale` so a large button keeps a rim in proportion.
Image nineSlice(const Image& src, int w, int h, int edge, double edgeScale);

// A dialog frame of the package: the pieces "<prefix>-background.png",
// "<prefix>-border-top.png" ... tiled over w x h. Empty when a piece is
// missing.
Image dialogFrame(Context& ctx, const std::string& prefix, int w, int h);

// Looks a frame can show.
enum class Look { Normal, Pressed, Disabled, Active, Locked };

// Colour changes of a look on a whole picture: grey and dim for disabled
// and locked, darker for pressed.
void applyLook(Image& img, Look look);
// Brightens by `amount` (0..1) towards white, alpha kept.
void brighten(Image& img, double amount);
// A soft golden rim just inside the box, for an armed or chosen button.
void glowRim(Image& img, const Box& b, int width, RGBA c);

// Text centred on (cx, cy) with a dark shadow, shrunk to fit maxW.
void label(Image& img, const std::string& text, int cx, int cy, int size, RGBA c, const std::string& font, int maxW);
// The same text with no shadow onto a canvas: every label of the composer
// goes through it, so the display face's unclear capitals are drawn in the
// text face wherever it writes.
void faceText(plat::Canvas& canvas, const std::string& text, int cx, int cy, int size, RGBA c, const std::string& font,
              int maxW);
// The width label() gives the text at that size.
int textWidth(const std::string& text, int size, const std::string& font);
// The text broken at spaces into lines no wider than `width` (a word wider
// than that stands alone on its line).
std::vector<std::string> wrapText(const std::string& text, int size, const std::string& font, int width);

// A square around the head of a portrait: the crop given (x, y, side in
// source pixels) when side > 0, else found from the top of its opaque part.
Image faceOf(const Image& portrait, int x, int y, int side);
// Everything outside the circle inscribed in the picture made transparent,
// with a smooth edge.
void roundMask(Image& img);

// The package paints its flags green (not in the team-colour shades):
// every clearly green pixel takes the range's colour at its own brightness.
void recolourGreen(Image& img, const ColourRange& range);

// Shapes drawn straight into the picture.
void fillRound(Image& img, const Box& b, RGBA c);
// A box with its corners rounded to `radius`, with a smooth edge.
void fillRoundedBox(Image& img, const Box& b, int radius, RGBA c);
void ring(Image& img, int cx, int cy, int r, int width, RGBA c);
void fillBox(Image& img, const Box& b, RGBA c);
// A bar's fill: a vertical gradient from `top` to `bottom` colour.
void gradientBox(Image& img, const Box& b, RGBA top, RGBA bottom);
// A pie slice from 12 o'clock clockwise over `fraction` of the disc.
void pie(Image& img, int cx, int cy, int r, double fraction, RGBA c);

}  // namespace art::ui
