// Adverts are off in every build; the calls stay so that the screens that
// ask keep one place to ask.
#pragma once

namespace AdsManager {
inline void init() {}
inline void onApplicationResume() {}
inline bool isAds() { return false; }
inline bool showPayAds() { return false; }
}  // namespace AdsManager
