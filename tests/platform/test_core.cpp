/*
 * Exercises pointer holders that raise their own error type while empty, and a seeded random
 * generator. Service registers itself with its holder on construction and unregisters on
 * destruction, so the holder's state follows the scope of a local object. Counted reports a
 * release through a counter outside itself. The generator keeps its state between calls, so a
 * sequence can only be compared after seeding it again.
 */
#include "platform/Crt.h"
#include "platform/GlobalPtr.h"

#include <gtest/gtest.h>

namespace {

struct Service {
    static int alive;
    Service() {
        GlobalPtr<Service>::Register(this);
        ++alive;
    }
    ~Service() {
        GlobalPtr<Service>::Unregister(this);
        --alive;
    }
    int value = 7;
};
int Service::alive = 0;

struct Counted {
    int refs = 1;
    int* released;
    explicit Counted(int* r) : released(r) {}
    void Release() { ++*released; }
};

} // namespace

TEST(Holders, GlobalPtrRaisesWithoutInstanceAndClearsOnDestruction) {
    EXPECT_FALSE(GlobalPtr<Service>::Exists());
    EXPECT_THROW(GlobalPtr<Service>::Get(), GlobalPtr<Service>::error);
    {
        Service s;
        ASSERT_TRUE(GlobalPtr<Service>::Exists());
        EXPECT_EQ(GlobalPtr<Service>()->value, 7);
        // A second unregister of another object leaves the holder alone.
        GlobalPtr<Service>::Unregister(nullptr);
        EXPECT_EQ(GlobalPtr<Service>::Get(), &s);
    }
    EXPECT_FALSE(GlobalPtr<Service>::Exists());
    EXPECT_THROW(GlobalPtr<Service>()->value, GlobalPtr<Service>::error);
}

TEST(Holders, AutoPtrAndAutoReleaseRaiseWhenEmpty) {
    AutoPtr<std::string> list;
    EXPECT_THROW(list->size(), AutoPtr<std::string>::error);
    list.Create()->assign("abc");
    EXPECT_EQ(list.Create()->size(), 3u); // created once, then reused
    list.Reset();
    EXPECT_TRUE(list.IsEmpty());

    int released = 0;
    // The counter lives outside the block because the check comes after the holder has gone:
    // leaving the scope must release the attached object exactly once.
    Counted c(&released);
    {
        CAutoRelease<Counted> held;
        EXPECT_THROW(held.Get(), CAutoRelease<Counted>::error);
        held.Attach(&c);
        EXPECT_EQ(held->refs, 1);
    }
    EXPECT_EQ(released, 1);
}

TEST(Crt, RandStaysInFifteenBitsAndRepeatsForASeed) {
    crt::srand(12345);
    std::vector<int> first;
    int maxSeen = 0;
    for (int i = 0; i < 20000; ++i) {
        int v = crt::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, crt::kRandMax);
        maxSeen = std::max(maxSeen, v);
        if (i < 10) first.push_back(v);
    }
    EXPECT_GT(maxSeen, 32000); // the whole range is used
    // Seeding again must come before the replay, since the 20000 draws above moved the generator
    // on.
    crt::srand(12345);
    for (int v : first) EXPECT_EQ(crt::rand(), v);
    // The well-known first value of this generator for seed 1.
    crt::srand(1);
    EXPECT_EQ(crt::rand(), 41);
}
