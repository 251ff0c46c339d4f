// A picture's pixel size from its file header, and the size past which the
// game refuses to decode it: the decoder allocates width x height x 4 bytes
// before it reads a single row, so a hostile header alone can cost gigabytes.
#include <string>

#include "Internal.h"

namespace plat::detail {

namespace {

unsigned long be(std::string_view d, size_t at, size_t bytes) {
    unsigned long v = 0;
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

std::optional<PictureSize> pngSize(std::string_view d) {
    static constexpr std::string_view kSig("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    if (d.size() < 24 || d.substr(0, 16) != kSig) return std::nullopt;
    return PictureSize{be(d, 16, 4), be(d, 20, 4), PictureFormat::Png};
}

// The first start-of-frame segment of a JPEG holds its size; the segments
// before it (application data, tables) are skipped by their lengths.
std::optional<PictureSize> jpegSize(std::string_view d) {
    if (d.size() < 4 || static_cast<unsigned char>(d[0]) != 0xff || static_cast<unsigned char>(d[1]) != 0xd8)
        return std::nullopt;
    size_t i = 2;
    while (i + 4 <= d.size()) {
        if (static_cast<unsigned char>(d[i]) != 0xff) return std::nullopt;
        const unsigned m = static_cast<unsigned char>(d[i + 1]);
        if (m == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0x01 || (m >= 0xd0 && m <= 0xd7)) {  // markers without a segment
            i += 2;
            continue;
        }
        if (m == 0xd9 || m == 0xda) return std::nullopt;  // image data or end before any frame
        const size_t len = be(d, i + 2, 2);
        if (len < 2) return std::nullopt;
        const bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            if (len < 7 || i + 9 > d.size()) return std::nullopt;
            return PictureSize{be(d, i + 7, 2), be(d, i + 5, 2), PictureFormat::Jpeg};
        }
        i += 2 + len;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureSize> pictureHeaderSize(std::string_view bytes) {
    if (auto s = pngSize(bytes)) return s;
    return jpegSize(bytes);
}

std::string pictureRefusal(const PictureSize& s) {
    const unsigned long long pixels = static_cast<unsigned long long>(s.w) * s.h;
    const std::string size = std::to_string(s.w) + " x " + std::to_string(s.h);
    if (s.w == 0 || s.h == 0) return "claims an empty size (" + size + ")";
    if (s.w > kMaxPictureSide || s.h > kMaxPictureSide)
        return "is too large to use: " + size + " pixels, more than " + std::to_string(kMaxPictureSide) +
               " a side";
    if (pixels > kMaxPicturePixels)
        return "is too large to use: " + size + " pixels, more than " + std::to_string(kMaxPicturePixels) +
               " in all";
    return {};
}

}  // namespace plat::detail
