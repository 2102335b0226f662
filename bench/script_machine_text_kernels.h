#pragma once

// Kernels of the script machine bench on texts: the tests that tell an item
// by its name, as every hotspot and inventory handler does, and a caption
// that shows a float each turn.

#include "bench/script_machine_kernels.h"

namespace bench {

inline constexpr const char* kItemNames[] = {"lantern", "key", "map", "coin", "shell", "rope", "net", "bottle"};

// Tests of variable against each item name in turn, as a handler's chain
// of ifs: a match counts a hit and leaves the chain, none counts a miss.
inline std::string ItemNameChain(const std::string& variable, const std::string& label)
{
    std::string chain;
    int k = 0;
    for (const char* name : kItemNames) {
        const std::string next = label + std::to_string(k++);
        chain += "    pushvar ref " + variable + "\n    push string \"" + name + "\"\n    eq\n    jz " + next
            + "\n    inc ref hits\n    jmp " + label + "done\n" + next + ":\n";
    }
    return chain + "    inc ref misses\n" + label + "done:\n";
}

inline std::string LuaItemNameChain(const std::string& variable)
{
    std::string chain = "  if ";
    for (const char* name : kItemNames) {
        if (chain.size() > 5)
            chain += "  elseif ";
        chain += variable + " == \"" + name + "\" then hits = hits + 1\n";
    }
    return chain + "  else misses = misses + 1 end\n";
}

inline void AddTextKernels(std::vector<ScriptKernel>& kernels)
{
    {
        // Two chains of eight item-name tests of one string variable each:
        // the first finds its item sixth (in other letter case, which the
        // machine's comparison ignores), the second none.
        constexpr int n = 1000000;
        kernels.push_back({"ItemNames", n, R"(
var i int
var item string
var held string
var hits int
var misses int
    push ref i
    push int 0
    assign
    push ref item
    push string "Rope"
    assign
    push ref held
    push string "Pearl"
    assign
    push ref hits
    push int 0
    assign
    push ref misses
    push int 0
    assign
loop:
)" + ItemNameChain("item", "a") + ItemNameChain("held", "b") + NextTurn(n),
            "local item, held, hits, misses = \"rope\", \"pearl\", 0, 0\nfor i = 1, N do\n" + LuaItemNameChain("item")
                + LuaItemNameChain("held") + "end\nreturn hits, misses",
            {{"hits", double(n)}, {"misses", double(n)}}});
    }

    {
        // A clock that wraps at 1000, shown in a caption each turn.
        constexpr int n = 1000001;
        kernels.push_back({"FloatCaption", n, R"(
var i int
var f float
var line string
    push ref i
    push int 0
    assign
    push ref f
    push float 0
    assign
loop:
    push ref f
    pushvar ref f
    push float 0.25
    add
    assign
    pushvar ref f
    push float -1000
    add
    nonneg
    jz fits
    push ref f
    pushvar ref f
    push float -1000
    add
    assign
fits:
    push ref line
    push string "time: "
    pushvar ref f
    add
    assign
)" + NextTurn(n),
            R"(
local f, line = 0.0, ""
for i = 1, N do
  f = f + 0.25
  if f >= 1000 then f = f - 1000 end
  line = "time: " .. f
end
return f, #line)",
            // 1000001 quarters past the last wrap: "time: 0.25" either way.
            {{"f", 0.25, 1e-6}, {"line", 10}}});
    }
}

} // namespace bench
