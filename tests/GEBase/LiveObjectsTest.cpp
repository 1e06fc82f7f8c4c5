#include "GEBase/LiveObjects.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

TEST(LiveObjects, GenerationFollowsAnAddressThroughItsLives)
{
    int object = 0;
    EXPECT_EQ(LiveObjects::Generation(&object), 0u);
    EXPECT_EQ(LiveObjects::Generation(nullptr), 0u);
    // Null is never alive, and entering it takes no place in the table.
    EXPECT_NE(LiveObjects::Add(nullptr), 0u);
    EXPECT_EQ(LiveObjects::Generation(nullptr), 0u);
    const uint32_t first = LiveObjects::Add(&object);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(LiveObjects::Generation(&object), first);
    EXPECT_TRUE(LiveObjects::IsAlive(&object, first));
    EXPECT_FALSE(LiveObjects::IsAlive(&object, 0));

    LiveObjects::Remove(&object);
    EXPECT_FALSE(LiveObjects::IsAlive(&object, first));
    LiveObjects::Remove(&object);  // not entered: nothing
    LiveObjects::Remove(nullptr);

    // The address reused by a new object: the old name stays dead.
    const uint32_t second = LiveObjects::Add(&object);
    EXPECT_NE(second, first);
    EXPECT_FALSE(LiveObjects::IsAlive(&object, first));
    EXPECT_TRUE(LiveObjects::IsAlive(&object, second));
    // Entered again without a removal: the newer generation replaces it.
    const uint32_t third = LiveObjects::Add(&object);
    EXPECT_FALSE(LiveObjects::IsAlive(&object, second));
    EXPECT_TRUE(LiveObjects::IsAlive(&object, third));
    LiveObjects::Remove(&object);
    EXPECT_EQ(LiveObjects::Generation(&object), 0u);
}

// Random adds and removes over thousands of neighbouring addresses (the table
// grows several times and its probe runs wrap and close up on removal) must
// answer exactly as a plain map does.
TEST(LiveObjects, AnswersAsAMapThroughGrowthAndRemovals)
{
    std::vector<double> blocks(5000);
    std::unordered_map<const void*, uint32_t> model;
    std::mt19937 random(7);
    const auto checkAll = [&] {
        for (const double& block : blocks) {
            auto it = model.find(&block);
            ASSERT_EQ(LiveObjects::Generation(&block), it == model.end() ? 0u : it->second) << &block - blocks.data();
        }
    };
    for (int step = 0; step < 40000; ++step) {
        const double* block = &blocks[random() % (step < 20000 ? blocks.size() : blocks.size() / 3)];
        if (random() % 3 == 0) {
            LiveObjects::Remove(block);
            model.erase(block);
        } else {
            model[block] = LiveObjects::Add(block);
        }
        if (step % 2000 == 0)
            checkAll();
    }
    checkAll();
    for (const double& block : blocks)
        LiveObjects::Remove(&block);
    model.clear();
    checkAll();
}

}  // namespace

namespace {

// The boot thread enters content while the main thread runs: entries made and
// removed on two threads at once all end as each thread left them.
TEST(LiveObjects, TwoThreadsKeepTheirEntries)
{
    std::vector<char> first(3000), second(3000);
    const auto churn = [](std::vector<char>& objects, std::vector<uint32_t>& generations) {
        generations.assign(objects.size(), 0);
        for (int round = 0; round < 20; ++round) {
            for (size_t i = 0; i < objects.size(); ++i)
                generations[i] = LiveObjects::Add(&objects[i]);
            for (size_t i = round % 2; i < objects.size(); i += 2) {
                LiveObjects::Remove(&objects[i]);
                generations[i] = 0;
            }
        }
    };
    std::vector<uint32_t> firstGenerations, secondGenerations;
    std::thread other([&] { churn(second, secondGenerations); });
    churn(first, firstGenerations);
    other.join();
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(LiveObjects::Generation(&first[i]), firstGenerations[i]) << i;
        ASSERT_EQ(LiveObjects::Generation(&second[i]), secondGenerations[i]) << i;
    }
    for (size_t i = 0; i < first.size(); ++i) {
        LiveObjects::Remove(&first[i]);
        LiveObjects::Remove(&second[i]);
    }
}

}  // namespace
