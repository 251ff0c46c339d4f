#pragma once
// A battle fixture with the heroes' side installed, and the hooks it fills
// cleared again after, so the next test meets a battle without heroes.
#include <gtest/gtest.h>

#include "battle/HeroService.h"
#include "combat/GameUnit.h"
#include "heroes/HeroesInstall.h"

namespace tv_test {

template <class Base>
class WithHeroes : public Base {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Base::SetUp());
        HeroesInstall::install();
    }
    void TearDown() override {
        Base::TearDown();
        GameUnit::hooks = {};
        HeroService::install({});
    }
};

}  // namespace tv_test
