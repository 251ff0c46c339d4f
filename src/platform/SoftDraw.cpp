// Rows are gathered from the picture (nearest texel, flips and turns by the
// inverse transform) and blended premultiplied: d = s * mod + d * (1 - a).
#include "SoftDraw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "Internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set from the compiler and the architecture alone, not from an AVX2 build flag: the functions
// that need AVX2 carry a target attribute, and whether they run is settled at run time.
#define TV_SOFT_AVX2 1
#endif

namespace plat::detail {

namespace {

// round(x / 255) for 0 <= x <= 65025.
inline std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// The colour factors of a premultiplied texel: straight colour times the
// colour mod, alpha times the alpha mod.
struct Mod {
    // Factors run 0 to 255, where 255 leaves a channel as it is, so a default Mod changes nothing.
    std::uint32_t b = 255, g = 255, r = 255, a = 255;
    bool identity() const { return b == 255 && g == 255 && r == 255 && a == 255; }
};

// The texels already hold colour times alpha, so fading one must scale its colour as well as its
// alpha. For red 200 and alpha 128 the factors are div255(25600) = 100 for red and 128 for alpha.
Mod modOf(Rgba8 c) { return Mod{div255(c.b * c.a), div255(c.g * c.a), div255(c.r * c.a), c.a}; }

// Scalar form of the blend. Blue sits in the lowest byte, then green, red and alpha. The caller
// passes plain when the mod is the identity, which spares four multiplications.
inline std::uint32_t blendOne(std::uint32_t d, std::uint32_t s, const Mod& m, bool plain) {
    std::uint32_t sb = s & 0xff, sg = (s >> 8) & 0xff, sr = (s >> 16) & 0xff, sa = s >> 24;
    if (!plain) {
        sb = div255(sb * m.b);
        sg = div255(sg * m.g);
        sr = div255(sr * m.r);
        sa = div255(sa * m.a);
    }
    // Alpha 0 alone is not enough to skip the texel: with colour left in it, it still adds light
    // to the destination.
    if (sa == 0 && (sb | sg | sr) == 0) return d;
    const std::uint32_t inv = 255 - sa;
    const std::uint32_t db = d & 0xff, dg = (d >> 8) & 0xff, dr = (d >> 16) & 0xff, da = d >> 24;
    // With colour no greater than alpha the sum stays within 255. Other texels can exceed it, as
    // 200 at alpha 0 over 100 gives 300, and without the cap the excess would spill into the next
    // channel.
    auto ch = [inv](std::uint32_t sv, std::uint32_t dv) { return std::min<std::uint32_t>(255, sv + div255(dv * inv)); };
    return ch(sb, db) | (ch(sg, dg) << 8) | (ch(sr, dr) << 16) | (ch(sa, da) << 24);
}

#if defined(TV_SOFT_AVX2)
#define TV_AVX2 __attribute__((target("avx2")))
TV_AVX2 inline __m256i div255x(__m256i x) {
    // Same result as div255: the high half of y * 257 is (y + (y >> 8)) >> 8. The largest input,
    // 65025 + 128 = 65153, still fits 16 bits, but only unsigned, hence the epu16 multiply.
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
// Two pixels a lane half: s * mod + d * (255 - a) / 255.
TV_AVX2 inline __m256i blendHalf(__m256i s16, __m256i d16, __m256i mod, bool plain) {
    if (!plain) s16 = div255x(_mm256_mullo_epi16(s16, mod));
    // Copies each pixel's alpha word over its four channels. It has to follow the mod step, since
    // the destination is weakened by the alpha after fading.
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // A sum may pass 255 here; the saturating pack in the caller cuts it, as the min does in
    // blendOne.
    return _mm256_add_epi16(s16, div255x(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
}
// Eight pixels at a time where the processor has it (checked once).
TV_AVX2 int blendRowAvx2(std::uint32_t* d, const std::uint32_t* s, int n, const Mod& m,
                                                  bool plain) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    // The order b, g, r, a matches the bytes of a pixel once they are widened to words.
    const __m256i mod = _mm256_setr_epi16(
        static_cast<short>(m.b), static_cast<short>(m.g), static_cast<short>(m.r), static_cast<short>(m.a),
        static_cast<short>(m.b), static_cast<short>(m.g), static_cast<short>(m.r), static_cast<short>(m.a),
        static_cast<short>(m.b), static_cast<short>(m.g), static_cast<short>(m.r), static_cast<short>(m.a),
        static_cast<short>(m.b), static_cast<short>(m.g), static_cast<short>(m.r), static_cast<short>(m.a));
    int i = 0;
    // Takes whole groups of eight and returns how many pixels are done, so the caller must finish
    // the rest: for n = 23 it returns 16.
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(sv, sv)) continue;
        // Eight opaque texels can be copied without reading the destination, but only when plain,
        // as a mod could change their colour or make them translucent.
        if (plain && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, opaque), opaque)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // Unpacking works within each 128-bit lane, so lo holds pixels 0, 1, 4, 5 and hi holds 2,
        // 3, 6, 7. The pack below is per lane too and puts them back in order.
        const __m256i lo = blendHalf(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), mod, plain);
        const __m256i hi = blendHalf(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), mod, plain);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
const bool g_haveAvx2 = __builtin_cpu_supports("avx2");
#endif

// Hands a row from the widest loop to the narrowest: 23 pixels go as 16 by AVX2, 4 by SSE2 and 3
// one by one. The three round alike, so a pixel's result does not depend on where a clip or span
// makes the row start. Keep them in step when changing any of them.
void blendRow(std::uint32_t* d, const std::uint32_t* s, int n, const Mod& m) {
    const bool plain = m.identity();
    int i = 0;
#if defined(TV_SOFT_AVX2)
    if (g_haveAvx2 && n >= 8) i = blendRowAvx2(d, s, n, m, plain);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257);
    const __m128i mod = _mm_setr_epi16(static_cast<short>(m.b), static_cast<short>(m.g), static_cast<short>(m.r),
                                       static_cast<short>(m.a), static_cast<short>(m.b), static_cast<short>(m.g),
                                       static_cast<short>(m.r), static_cast<short>(m.a));
    auto div = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, c128), c257); };
    auto half = [&](__m128i s16, __m128i d16) {
        if (!plain) s16 = div(_mm_mullo_epi16(s16, mod));
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i inv = _mm_sub_epi16(c255, a);
        return _mm_add_epi16(s16, div(_mm_mullo_epi16(d16, inv)));
    };
    for (i = i / 4 * 4; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xffff) continue;  // four clear texels
        if (plain && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, opaque), opaque)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);  // four solid texels cover
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // Finishes the last pixels, or the whole row where neither vector path is compiled in.
    for (; i < n; ++i) d[i] = blendOne(d[i], s[i], m, plain);
}

inline std::uint32_t premultiplied(Rgba8 c) {
    return div255(c.b * c.a) | (div255(c.g * c.a) << 8) | (div255(c.r * c.a) << 16) |
           (static_cast<std::uint32_t>(c.a) << 24);
}

}  // namespace

namespace {

// The pixels a quad can touch: rounded edges unrotated, every pixel touched
// when turned. False for a quad that draws nothing wherever the clip is.
bool pixelBox(const Affine2D& m, double x0, double y0, double x1, double y1, Rgba8 col, const SoftPixels* pic,
              Point (&p)[4], int& X0, int& Y0, int& X1, int& Y1) {
    // Only a side of exactly zero is empty; x1 < x0 is let through and comes out as a mirrored
    // box.
    if (col.a == 0 || x1 == x0 || y1 == y0) return false;
    if (pic && (pic->w <= 0 || pic->h <= 0)) return false;
    // A plain flip has b and c at zero and so counts as unturned, while a quarter turn does not.
    const bool turned = m.b != 0 || m.c != 0;
    // Corner order matters to softQuad: p[1] against p[0] shows a flip in x, p[3] against p[0] one
    // in y.
    p[0] = m.apply(x0, y0);
    p[1] = m.apply(x1, y0);
    p[2] = m.apply(x1, y1);
    p[3] = m.apply(x0, y1);
    double bx0 = p[0].x, by0 = p[0].y, bx1 = p[0].x, by1 = p[0].y;
    for (const Point& q : p) {
        // Infinite or NaN corners must go before the conversions to int below, which are undefined
        // for them.
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
        bx0 = std::min(bx0, q.x);
        by0 = std::min(by0, q.y);
        bx1 = std::max(bx1, q.x);
        by1 = std::max(by1, q.y);
    }
    // Keeps the corners within the range of int before they are converted.
    const double lim = 1e6;
    auto clampd = [lim](double v) { return std::clamp(v, -lim, lim); };
    // X1 and Y1 are exclusive. Edges 10.4 and 20.4 give 10 to 20 unturned, and neighbours sharing
    // an edge round it alike, so they neither overlap nor leave a gap. Turned, they give 10 to 21,
    // and softQuad then narrows each row to the pixels inside.
    X0 = static_cast<int>(turned ? std::floor(clampd(bx0)) : std::lround(clampd(bx0)));
    X1 = static_cast<int>(turned ? std::ceil(clampd(bx1)) : std::lround(clampd(bx1)));
    Y0 = static_cast<int>(turned ? std::floor(clampd(by0)) : std::lround(clampd(by0)));
    Y1 = static_cast<int>(turned ? std::ceil(clampd(by1)) : std::lround(clampd(by1)));
    return true;
}

}  // namespace

// Draws one quad along one of three paths: a solid unturned box, an unturned picture, or anything
// turned. Without a picture, col is the fill; with one, it tints and fades the texels. Only the
// clip bounds the writes, so it must lie within the surface, and pitch counts pixels, not bytes.
void softQuad(SoftTarget& t, const Affine2D& m, double x0, double y0, double x1, double y1, Rgba8 col,
              const SoftPixels* pic, double u0, double v0, double u1, double v1) {
    Point p[4];
    int X0, Y0, X1, Y1;
    if (!pixelBox(m, x0, y0, x1, y1, col, pic, p, X0, Y0, X1, Y1)) return;
    const bool turned = m.b != 0 || m.c != 0;
    const int cx0 = std::max(X0, t.clipX0), cx1 = std::min(X1, t.clipX1);
    const int cy0 = std::max(Y0, t.clipY0), cy1 = std::min(Y1, t.clipY1);
    if (cx0 >= cx1 || cy0 >= cy1) return;

    const int n = cx1 - cx0;
    // Per thread: the bands of a replayed list are drawn at once.
    thread_local std::vector<std::uint32_t> row;
    // The buffer only grows, so entries past n may be left from an earlier quad; use n, not
    // row.size().
    if (row.size() < static_cast<size_t>(n)) row.resize(static_cast<size_t>(n));
    if (!pic) {
        // The colour is premultiplied once and then blended with the identity mod, which lets an
        // opaque fill take the copying path. A turned solid quad falls through to the span code
        // further down.
        const std::uint32_t c = premultiplied(col);
        if (!turned) {
            std::fill(row.begin(), row.begin() + n, c);
            for (int y = cy0; y < cy1; ++y) blendRow(t.px + y * t.pitch + cx0, row.data(), n, Mod{});
            return;
        }
    }

    if (!turned) {
        // Every pixel of the box shows a texel of the frame, spread evenly
        // (mirrored when the box is flipped); a box the frame's own size
        // reads its rows straight.
        const double W = pic->w, H = pic->h;
        // u and v are fractions of the picture. Taking min and max gives an ordered texel range
        // even for a reversed frame; the reversal itself is accounted for in flipX and flipY.
        const int sx0 = std::clamp(static_cast<int>(std::lround(std::min(u0, u1) * W)), 0, pic->w);
        const int sx1 = std::clamp(static_cast<int>(std::lround(std::max(u0, u1) * W)), 0, pic->w);
        const int sy0 = std::clamp(static_cast<int>(std::lround(std::min(v0, v1) * H)), 0, pic->h);
        const int sy1 = std::clamp(static_cast<int>(std::lround(std::max(v0, v1) * H)), 0, pic->h);
        if (sx0 >= sx1 || sy0 >= sy1) return;
        // A mirrored box showing a reversed frame comes out the right way round, so the two flips
        // cancel.
        const bool flipX = (p[1].x < p[0].x) != (u1 < u0), flipY = (p[3].y < p[0].y) != (v1 < v0);
        const int bw = X1 - X0, bh = Y1 - Y0, sw = sx1 - sx0, shh = sy1 - sy0;
        auto srcCol = [&](int x) {
            // Samples at pixel centres: 2 texels over 4 pixels give 2/8, 6/8, 10/8, 14/8, thus 0,
            // 0, 1, 1. The result stays below sw. x counts from the unclipped X0, so clipping does
            // not shift the picture.
            const int k = bw == sw ? x - X0 : static_cast<int>((static_cast<long long>(x - X0) * 2 + 1) * sw / (2LL * bw));
            return flipX ? sx1 - 1 - k : sx0 + k;
        };
        auto srcRow = [&](int y) {
            const int k = bh == shh ? y - Y0 : static_cast<int>((static_cast<long long>(y - Y0) * 2 + 1) * shh / (2LL * bh));
            return flipY ? sy1 - 1 - k : sy0 + k;
        };
        const Mod mod = modOf(col);
        const bool straight = bw == sw && !flipX, mirrored = bw == sw && flipX;
        thread_local std::vector<int> cols;
        // Scaled columns are the same in every row, so the divisions are done once per quad.
        if (!straight && !mirrored) {
            if (cols.size() < static_cast<size_t>(n)) cols.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) cols[static_cast<size_t>(i)] = srcCol(cx0 + i);
        }
        for (int y = cy0; y < cy1; ++y) {
            const std::uint32_t* src = pic->px.data() + static_cast<size_t>(srcRow(y)) * static_cast<size_t>(pic->w);
            std::uint32_t* out = t.px + y * t.pitch + cx0;
            if (straight) {
                blendRow(out, src + srcCol(cx0), n, mod);
                continue;
            }
            if (mirrored) {
                const std::uint32_t* from = src + srcCol(cx0);  // the texels run backwards
                for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = from[-i];
            } else {
                for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = src[cols[static_cast<size_t>(i)]];
            }
            blendRow(out, row.data(), n, mod);
        }
        return;
    }

    // Dst pixel -> local point -> texel: affine, so each row starts at one
    // point and steps by a constant.
    const auto inv = m.inverse();
    // A transform that flattens the quad has no inverse, and nothing is drawn.
    if (!inv) return;
    // A solid quad counts as a picture of one texel, so its edges come from the same span search.
    const double W = pic ? pic->w : 1, H = pic ? pic->h : 1;
    // Texels per local unit, and the offset that puts x0 at u0. For a frame of 64 texels over x
    // from -32 to 32, ku = 1 and au = 32.
    const double ku = (u1 - u0) * W / (x1 - x0), kv = (v1 - v0) * H / (y1 - y0);
    const double au = u0 * W - ku * x0, av = v0 * H - kv * y0;
    // texel = (au + ku * lx, av + kv * ly), local = inv(dst)
    const double txx = ku * inv->a, txy = ku * inv->c, tx0 = au + ku * inv->tx;
    const double tyx = kv * inv->b, tyy = kv * inv->d, ty0 = av + kv * inv->ty;
    // The texels of the box, [sx0, sx1) by [sy0, sy1).
    const double su0 = std::min(u0, u1) * W, su1 = std::max(u0, u1) * W;
    const double sv0 = std::min(v0, v1) * H, sv1 = std::max(v0, v1) * H;
    const int sx0 = std::clamp(static_cast<int>(std::lround(su0)), 0, static_cast<int>(W));
    const int sx1 = std::clamp(static_cast<int>(std::lround(su1)), 0, static_cast<int>(W));
    const int sy0 = std::clamp(static_cast<int>(std::lround(sv0)), 0, static_cast<int>(H));
    const int sy1 = std::clamp(static_cast<int>(std::lround(sv1)), 0, static_cast<int>(H));
    if (sx0 >= sx1 || sy0 >= sy1) return;
    const Mod mod = pic ? modOf(col) : Mod{};
    const std::uint32_t solid = pic ? 0 : premultiplied(col);

    for (int y = cy0; y < cy1; ++y) {
        // The half steps sample at the pixel's centre, here and for x below.
        const double py = y + 0.5;
        double tx = tx0 + txx * (cx0 + 0.5) + txy * py;
        double ty = ty0 + tyx * (cx0 + 0.5) + tyy * py;
        std::uint32_t* out = t.px + y * t.pitch + cx0;
        // The pixels whose texel lies inside the frame: one span a row,
        // found from where each texel coordinate enters and leaves.
        double lo = 0, hi = n;
        auto within = [&lo, &hi](double start, double step, double a, double b) {
            // The coordinate is constant along the row, so the row is wholly in or out; hi below
            // lo marks it empty, and a later call cannot widen it again.
            if (step == 0) {
                if (start < a || start >= b) hi = lo - 1;
                return;
            }
            // Solves a <= start + step * i < b for i. From -1.5 in steps of 0.5 with the range 0
            // to 4, it enters at 3 and leaves at 11, so pixels 3 to 10 are drawn. A negative step
            // meets b first, hence the swap.
            double e0 = (a - start) / step, e1 = (b - start) / step;
            if (e0 > e1) std::swap(e0, e1);
            lo = std::max(lo, e0);
            hi = std::min(hi, e1);
        };
        within(tx, txx, sx0, sx1);
        within(ty, tyx, sy0, sy1);
        // The small allowance keeps a crossing that rounding pushed just above a whole number,
        // such as 3.0000000001, from losing pixel 3.
        const int i0 = std::clamp(static_cast<int>(std::ceil(lo - 1e-9)), 0, n);
        const int i1 = std::clamp(static_cast<int>(std::ceil(hi - 1e-9)), i0, n);
        if (i0 >= i1) continue;
        tx += txx * i0;
        ty += tyx * i0;
        for (int i = i0; i < i1; ++i, tx += txx, ty += tyx) {
            // Repeated adding drifts a little, so a coordinate at the span's ends may fall just
            // outside the frame; the clamp keeps the read on its edge texel.
            const int ix = std::clamp(static_cast<int>(tx), sx0, sx1 - 1), iy = std::clamp(static_cast<int>(ty), sy0, sy1 - 1);
            row[static_cast<size_t>(i)] =
                pic ? pic->px[static_cast<size_t>(iy) * static_cast<size_t>(pic->w) + static_cast<size_t>(ix)] : solid;
        }
        blendRow(out + i0, row.data() + i0, i1 - i0, mod);
    }
}

namespace {

// Threads that wait for bands to draw; the caller draws bands too, so a
// machine of one core draws them all itself.
class BandPool {
public:
    // The pool is built on first use, so a program that replays on one thread starts no helpers.
    // Its destructor joins them at exit.
    static BandPool& get() {
        static BandPool pool;
        return pool;
    }
    ~BandPool() {
        {
            // Set under the lock, or a worker that has tested the condition but not yet gone to
            // sleep could miss the wake-up and block the join.
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& w : workers_) w.join();
    }
    // job(band) for every band of [0, bands), on `helpers` threads besides
    // the caller; returns when every band is drawn.
    void run(int helpers, int bands, const std::function<void(int)>& job) {
        // A new thread waits for the generation after this one's start.
        while (static_cast<int>(workers_.size()) < helpers)
            workers_.emplace_back([this, g = generation_] { work(g); });
        {
            // The job is published as a whole under the lock. One run at a time: job_, bands_ and
            // next_ serve a single job.
            std::lock_guard<std::mutex> lock(mu_);
            job_ = &job;
            bands_ = bands;
            next_.store(0);
            // Counts every worker, not just helpers: the pool does not shrink, and each worker
            // wakes for each generation and reports back, even if it finds no band left.
            busy_ = static_cast<int>(workers_.size());
            ++generation_;
        }
        wake_.notify_all();
        drawBands(job, bands);
        std::unique_lock<std::mutex> lock(mu_);
        // Job lives with the caller, so returning before the last worker is done would leave that
        // worker with a dangling pointer. It also means nobody still draws from next_ when the
        // next run resets it.
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    void drawBands(const std::function<void(int)>& job, int bands) {
        // Each fetch hands out a band number once, so no band is drawn twice. Faster threads
        // simply take more, and a number at or past bands ends the loop.
        for (int b = next_.fetch_add(1); b < bands; b = next_.fetch_add(1)) job(b);
    }
    void work(unsigned seen) {
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            // Comparing generations covers both spurious wake-ups and a notify sent before this
            // thread began to wait.
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            // Copied while locked, then drawn unlocked; holding the mutex would make the workers
            // take turns.
            const std::function<void(int)>* job = job_;
            const int bands = bands_;
            lock.unlock();
            drawBands(*job, bands);
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    std::mutex mu_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0, busy_ = 0;
    unsigned generation_ = 0;
    bool stop_ = false;
    std::atomic<int> next_{0};
};

// Rows per band: a surface of 768 rows makes 48 bands, and one of 770 makes 49, the last only two
// rows high.
constexpr int kBandRows = 16;

}  // namespace

void SoftList::add(const SoftTarget& t, const Affine2D& m, double x0, double y0, double x1, double y1, Rgba8 col,
                   const SoftPixels* pic, double u0, double v0, double u1, double v1) {
    // Drops quads that would draw nothing, so replay does not test them for every band. Only the
    // clip of t is used here. The picture is kept by pointer and must stay alive and unchanged
    // until replay.
    Point p[4];
    int X0, Y0, X1, Y1;
    if (!pixelBox(m, x0, y0, x1, y1, col, pic, p, X0, Y0, X1, Y1)) return;
    const int cx0 = std::max(X0, t.clipX0), cx1 = std::min(X1, t.clipX1);
    const int cy0 = std::max(Y0, t.clipY0), cy1 = std::min(Y1, t.clipY1);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    // The x clip stays as it was: a turned quad's rows start from it.
    cmds_.push_back(Cmd{m, x0, y0, x1, y1, u0, v0, u1, v1, col, pic, t.clipX0, cy0, t.clipX1, cy1});
}

void SoftList::replay(SoftTarget& t, int threads) {
    if (cmds_.empty()) return;
    // Zero or less means one thread per core, up to eight. hardware_concurrency may answer 0 when
    // it cannot tell, which the clamp turns into 1.
    if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int bands = (t.h + kBandRows - 1) / kBandRows;
    const std::function<void(int)> job = [this, &t](int band) {
        // Each band narrows the clip of its own copy. Bands share no rows, so threads write to the
        // surface without locks.
        SoftTarget bt = t;
        const int r0 = band * kBandRows, r1 = std::min(t.h, r0 + kBandRows);
        // Commands run in the order added within every band, so overlapping quads stack as if
        // drawn directly.
        for (const Cmd& c : cmds_) {
            if (c.clipY1 <= r0 || c.clipY0 >= r1) continue;
            bt.clipX0 = c.clipX0;
            bt.clipX1 = c.clipX1;
            // For band 2, rows 32 to 48, a command clipped to 40 to 100 draws rows 40 to 48 here
            // and the rest in later bands.
            bt.clipY0 = std::max(c.clipY0, r0);
            bt.clipY1 = std::min(c.clipY1, r1);
            softQuad(bt, c.m, c.x0, c.y0, c.x1, c.y1, c.col, c.pic, c.u0, c.v0, c.u1, c.v1);
        }
    };
    if (threads == 1 || bands == 1) {
        for (int b = 0; b < bands; ++b) job(b);
    } else {
        // One less than the thread count, because the caller draws too.
        BandPool::get().run(std::min(threads, bands) - 1, bands, job);
    }
    // Safe to empty only now that run has returned, since the workers read the list; the next
    // frame starts afresh.
    cmds_.clear();
}

}  // namespace plat::detail
