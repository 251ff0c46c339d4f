#pragma once
// A battle fixture with the heroes' side installed (the fixture's reset
// clears the hooks it fills again).
#include <gtest/gtest.h>

#include "heroes/HeroesInstall.h"

namespace tv_test {

template <class Base>
class WithHeroes : public Base {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Base::SetUp());
        HeroesInstall::install();
    }
};

}  // namespace tv_test
