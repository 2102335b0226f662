#include "engine/base/retired_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_deleted = nullptr;

// Records its deletion; one made with a follower retires it when it goes.
struct Tracked {
    explicit Tracked(std::string name, Tracked* follower = nullptr, const void* owner = nullptr)
        : name(std::move(name)), follower(follower), owner(owner)
    {
    }
    ~Tracked()
    {
        g_deleted->push_back(name);
        RetireForDeletion(follower, owner);
    }
    std::string name;
    Tracked* follower;
    const void* owner;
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

// An owner that goes takes what it retired with it at once; the rest waits,
// and the safe point never deletes the owner's objects a second time, even
// when the owner itself goes inside the safe point.
TEST_F(RetiredObjects, AnOwnerTakesItsRetiredObjectsWhenItGoes)
{
    int owner = 0, other = 0;
    RetireForDeletion(new Tracked("mine"), &owner);
    RetireForDeletion(new Tracked("theirs"), &other);
    DeleteRetiredObjectsOf(&owner);
    EXPECT_EQ(deleted, (std::vector<std::string>{"mine"}));
    DeleteRetiredObjectsOf(nullptr);
    EXPECT_EQ(RetiredObjectCount(), 1u) << "no owner names nothing";

    struct Owner {
        ~Owner() { DeleteRetiredObjectsOf(this); }
    };
    auto* const figure = new Owner();
    RetireForDeletion(figure);
    RetireForDeletion(new Tracked("controller"), figure);
    DeleteRetiredObjects();
    EXPECT_EQ(deleted, (std::vector<std::string>{"mine", "theirs", "controller"}));
}

} // namespace
