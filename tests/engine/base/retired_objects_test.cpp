#include "engine/base/retired_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_deleted = nullptr;

// Records its deletion; one made with a follower retires it when it goes,
// on what the follower uses.
struct Tracked {
    explicit Tracked(std::string name, Tracked* follower = nullptr, const cUsedByRetired* uses = nullptr)
        : name(std::move(name)), follower(follower), uses(uses)
    {
    }
    ~Tracked()
    {
        g_deleted->push_back(name);
        RetireForDeletion(follower, uses);
    }
    std::string name;
    Tracked* follower;
    const cUsedByRetired* uses;
};

// Something retired objects use, recording when its own parts go.
struct Used : cUsedByRetired {
    explicit Used(std::string name) : name(std::move(name)) {}
    ~Used()
    {
        DeleteRetiredUsers();
        g_deleted->push_back(name);
    }
    std::string name;
};

class RetiredObjects : public ::testing::Test {
protected:
    RetiredObjects() { g_deleted = &deleted; }
    ~RetiredObjects() override
    {
        DeleteRetiredObjects();
        g_deleted = nullptr;
    }
    std::vector<std::string> deleted;
};

TEST_F(RetiredObjects, TheSafePointDeletesOldestFirstAndWhatThoseDeletionsRetire)
{
    RetireForDeletion(new Tracked("a", new Tracked("c")));
    RetireForDeletion(new Tracked("b"));
    EXPECT_EQ(RetiredObjectCount(), 2u);
    EXPECT_TRUE(deleted.empty()) << "nothing goes before the safe point";
    DeleteRetiredObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(RetiredObjectCount(), 0u);
}

// What uses an object goes when the object goes, before its parts, wherever
// it is deleted from (the safe point itself, or in the middle of a frame);
// what that deletion retires on it goes too; the rest waits, and the safe
// point never deletes an object a second time.
TEST_F(RetiredObjects, WhatUsesAnObjectGoesBeforeIt)
{
    auto* const model = new Used("model");
    Used other("other");
    RetireForDeletion(new Tracked("controller", new Tracked("its cycle"), model), model);
    RetireForDeletion(new Tracked("theirs"), &other);
    RetireForDeletion(new Tracked("unrelated"));
    delete model;
    EXPECT_EQ(deleted, (std::vector<std::string>{"controller", "its cycle", "model"}));
    EXPECT_EQ(RetiredObjectCount(), 2u);

    auto* const figure = new Used("figure");
    RetireForDeletion(figure);
    RetireForDeletion(new Tracked("replaced"), figure);
    deleted.clear();
    DeleteRetiredObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"theirs", "unrelated", "replaced", "figure"}));
    EXPECT_EQ(RetiredObjectCount(), 0u);
}

} // namespace
