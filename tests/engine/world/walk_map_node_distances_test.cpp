// Node distances as the planner measures them, against a plain loop over
// the nodes: every distance bit for bit, and the first node at the least.

#include "engine/world/walk_map_node_distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vls::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Nodes {
    std::vector<float> x, z;
    void Add(float px, float pz)
    {
        x.push_back(px);
        z.push_back(pz);
    }
};

std::size_t PlainNearest(const Nodes& nodes, float px, float pz, std::vector<float>& out)
{
    const std::size_t n = nodes.x.size();
    std::size_t nearest = n;
    float least = kInf;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float dx = nodes.x[i] - px, dz = nodes.z[i] - pz;
        out[i] = std::sqrt(dx * dx + dz * dz);
        if (out[i] < least) {
            least = out[i];
            nearest = i;
        }
    }
    return nearest;
}

// A lattice of count nodes, one step apart along x.
Nodes Row(std::size_t count)
{
    Nodes nodes;
    for (std::size_t i = 0; i < count; ++i)
        nodes.Add(static_cast<float>(i), 0.0f);
    return nodes;
}

TEST(WalkNodeDistancesTest, MatchThePlainLoop)
{
    struct Case {
        const char* what;
        Nodes nodes;
        float px, pz;
    };
    std::vector<Case> cases;
    cases.push_back({"no nodes", Nodes(), 0, 0});
    cases.push_back({"fewer nodes than a run", Row(5), 3.2f, 1.0f});
    cases.push_back({"the least in the last part of a run", Row(200), 190.0f, 0.5f});
    cases.push_back({"the least on the first node", Row(130), -4.0f, 0.0f});
    {
        // Equal least distances in two runs and twice in one: the first wins.
        Nodes nodes = Row(300);
        for (const std::size_t at : {70u, 75u, 150u, 299u}) {
            nodes.x[at] = 1000.0f;
            nodes.z[at] = 3.0f;
        }
        nodes.x[72] = 1000.0f;
        nodes.z[72] = -3.0f;
        cases.push_back({"ties across and inside runs", nodes, 1000.0f, 0.0f});
    }
    {
        // Distances that are not numbers or infinite, among finite ones and
        // on their own.
        Nodes nodes = Row(140);
        nodes.x[3] = kNaN;
        nodes.z[9] = kInf;
        nodes.x[100] = -kInf;
        cases.push_back({"nodes not at finite places", nodes, 2.9f, 0.0f});
        Nodes none;
        for (int i = 0; i < 130; ++i)
            none.Add(i % 2 ? kNaN : kInf, 0.0f);
        cases.push_back({"no finite distance", none, 0.0f, 0.0f});
        cases.push_back({"a point that is not a number", Row(70), kNaN, 0.0f});
    }
    {
        // Squares that overflow, and distances that round to the same value.
        Nodes nodes = Row(129);
        nodes.x[128] = 3e38f;
        nodes.x[20] = 64.0f + 1e-5f;
        cases.push_back({"overflow and rounding", nodes, 64.0f, 1e-3f});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> plain, out(c.nodes.x.size());
        const std::size_t expected = PlainNearest(c.nodes, c.px, c.pz, plain);
        EXPECT_EQ(MeasureNodeDistances(c.nodes.x.data(), c.nodes.z.data(), c.nodes.x.size(), c.px, c.pz, out.data()),
                  expected);
        ASSERT_EQ(out.size(), plain.size());
        // Bit for bit; an empty case has no buffers to compare.
        EXPECT_TRUE(out.empty() || std::memcmp(out.data(), plain.data(), out.size() * sizeof(float)) == 0);
    }
}

} // namespace
} // namespace vls::test
