/*
 * Finds the atlas size by trial: candidate sizes are tried from the smallest area up, with one
 * shelf pass each over the items sorted tall first, and the first size that holds them wins.
 * Positions are written straight into the items, so a pass that fails leaves partial results which
 * the next one overwrites. After a false return the x and y values mean nothing and the atlas size
 * is untouched.
 */
#include "Pack.h"

#include <algorithm>
#include <numeric>

namespace sheetgen {

namespace {

constexpr int kGap = 2;

// Shelf packing in a fixed order: rows left to right, a new row when the
// next item doesn't fit the width.
bool shelf(std::vector<PackItem>& items, const std::vector<size_t>& order, int W, int H) {
    int x = kGap, y = kGap, rowH = 0;
    for (size_t i : order) {
        PackItem& it = items[i];
        if (x + it.w > W - kGap) {
            y += rowH + kGap;
            x = kGap;
            rowH = 0;
        }
        // Tested again after the wrap: an item wider than a whole row, or one that reaches the
        // bottom margin, fails this size.
        if (x + it.w > W - kGap || y + it.h > H - kGap) return false;
        it.x = x;
        it.y = y;
        x += it.w + kGap;
        rowH = std::max(rowH, it.h);
    }
    return true;
}

}  // namespace

bool pack(std::vector<PackItem>& items, int& atlasW, int& atlasH) {
    if (items.empty()) return false;
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].h != items[b].h) return items[a].h > items[b].h;
        return items[a].w > items[b].w;
    });
    long long need = 0;
    for (const auto& it : items) need += static_cast<long long>(it.w + kGap) * (it.h + kGap);

    struct Size {
        int w, h;
    };
    std::vector<Size> sizes;
    for (int w = 8; w <= 2048; w *= 2)
        for (int h = 8; h <= 2048; h *= 2) sizes.push_back({w, h});
    // Smallest area first; among equals the squarer, then the wider one.
    std::stable_sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) {
        const long long aa = 1LL * a.w * a.h, bb = 1LL * b.w * b.h;
        if (aa != bb) return aa < bb;
        const int ra = std::max(a.w, a.h) / std::min(a.w, a.h), rb = std::max(b.w, b.h) / std::min(b.w, b.h);
        if (ra != rb) return ra < rb;
        return a.w > b.w;
    });
    for (const Size& s : sizes) {
        // A cheap lower bound. A 6 x 6 item counts 8 * 8 = 64 and passes for 8 x 8, but shelf
        // refuses it, as 2 + 6 is past the limit of 6.
        if (need > 1LL * s.w * s.h) continue;
        if (!shelf(items, order, s.w, s.h)) continue;
        int right = 0, bottom = 0;
        for (const auto& it : items) {
            right = std::max(right, it.x + it.w);
            bottom = std::max(bottom, it.y + it.h);
        }
        int W = s.w, H = s.h;
        while (W > 8 && right + kGap <= W / 2) W /= 2;
        while (H > 8 && bottom + kGap <= H / 2) H /= 2;
        atlasW = W;
        atlasH = H;
        return true;
    }
    return false;
}

}  // namespace sheetgen
