/*
 * Checks how RayList keeps its count apart from its capacity: reset empties the list and sets
 * storage to ten entries, append adds ten more when it finds the list full, and clear drops the
 * count but leaves storage and entries in place. Every test that appends calls reset first.
 */
#include <gtest/gtest.h>

#include "RayList.h"

using mirror::Point;
using mirror::RayList;

namespace {

TEST(RayList, StartsWithoutStorage)
{
    RayList rays;
    EXPECT_EQ(rays.count(), 0);
    EXPECT_EQ(rays.capacity(), 0u);
}

TEST(RayList, GrowsByTenWhenFull)
{
    RayList rays;
    rays.reset();
    EXPECT_EQ(rays.capacity(), 10u);
    // capacity after each of the first 31 appends
    for (int i = 0; i < 31; ++i) {
        rays.append({i, 100 + i});
        // The append that finds the list full makes it grow: the tenth (i = 9) leaves 10, the
        // eleventh gives 20.
        const std::size_t expected = i < 10 ? 10 : i < 20 ? 20 : i < 30 ? 30 : 40;
        ASSERT_EQ(rays.capacity(), expected) << "after append " << i + 1;
        ASSERT_EQ(rays.count(), i + 1);
    }
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(rays[static_cast<std::size_t>(i)], (Point{i, 100 + i}));
}

TEST(RayList, ClearKeepsTheStorageAndOverwritesFromTheStart)
{
    RayList rays;
    rays.reset();
    for (int i = 0; i < 25; ++i)
        rays.append({i, i});
    ASSERT_EQ(rays.capacity(), 30u);
    rays.clear();
    EXPECT_EQ(rays.count(), 0);
    EXPECT_EQ(rays.capacity(), 30u);
    // the stale entries stay until overwritten
    EXPECT_EQ(rays[24], (Point{24, 24}));
    // Thirty appends just fill the kept storage, so only the one after them may grow it.
    for (int i = 0; i < 30; ++i)
        rays.append({-i, -i});
    EXPECT_EQ(rays.capacity(), 30u);
    EXPECT_EQ(rays[0], (Point{0, 0}));
    EXPECT_EQ(rays[29], (Point{-29, -29}));
    rays.append({7, 7});
    EXPECT_EQ(rays.capacity(), 40u);
    EXPECT_EQ(rays[30], (Point{7, 7}));
}

TEST(RayList, ResetDropsEverythingBeyondTen)
{
    RayList rays;
    rays.reset();
    for (int i = 0; i < 45; ++i)
        rays.append({i, i});
    rays.reset();
    EXPECT_EQ(rays.capacity(), 10u);
    EXPECT_EQ(rays.count(), 0);
}

TEST(RayList, ManyAppendsKeepTheCapacityAMultipleOfTen)
{
    RayList rays;
    rays.reset();
    for (int i = 0; i < 100000; ++i)
        rays.append({i, i});
    EXPECT_EQ(rays.count(), 100000);
    // Exactly full is not yet grown, and the next step is still ten, not a doubling.
    EXPECT_EQ(rays.capacity(), 100000u);
    rays.append({1, 1});
    EXPECT_EQ(rays.capacity(), 100010u);
}

}  // namespace
