#pragma once

// Kernels of the statement shapes compiled scripts hold beside those of
// script_machine_kernels.h: subtraction and ordering of two variables,
// expressions nested either way, unary chains, a call of a project function
// with a long name and a call through a plainly registered native.

#include "bench/script_machine_kernels.h"

namespace bench {

inline std::int32_t TwiceFigure(std::int32_t x) { return x * 2 + 1; }

// A kernel's source with the turn counter i: its declarations first, then
// every integer and boolean variable of its own set to 0 or false, as each
// round starts afresh, then the code.
inline std::string WithCounter(const std::string& source)
{
    std::string declarations = "var i int\n";
    std::string zeros = "    push ref i\n    push int 0\n    assign\n";
    std::string body;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        end = end == std::string::npos ? source.size() : end + 1;
        const std::string line = source.substr(start, end - start);
        const bool declaration = line.rfind("var ", 0) == 0 || line.rfind("callsite ", 0) == 0;
        (declaration ? declarations : body) += line;
        const std::size_t type = line.find(' ', 4);
        if (line.rfind("var ", 0) == 0 && line.find("global") == std::string::npos && type != std::string::npos) {
            const std::string name = line.substr(4, type - 4);
            const bool boolean = line.compare(type + 1, 4, "bool") == 0;
            zeros += "    push ref " + name + (boolean ? "\n    push bool false\n" : "\n    push int 0\n") + "    assign\n";
        }
        start = end;
    }
    return declarations + zeros + body;
}

inline void AddStatementKernels(std::vector<ScriptKernel>& kernels)
{
    constexpr int n = 1000000;
    {
        std::int32_t d = 0, e = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            d = i - 3;
            e = d - 3;
        }
        kernels.push_back({"VariableMinusVariable", n, WithCounter(R"(
var b int
var d int
var e int
    push ref b
    push int 3
    assign
loop:
    push ref d
    pushvar ref i
    pushvar ref b
    neg
    add
    assign
    push ref e
    pushvar ref d
    pushvar ref b
    neg
    add
    assign
)" + NextTurn(n)),
            R"(
local b, d, e = 3, 0, 0
for i = 0, N - 1 do
  d = i - b
  e = d - b
end
return d, e)",
            {{"d", double(d)}, {"e", double(e)}}});
    }
    {
        constexpr std::int32_t y = 600000;
        kernels.push_back({"OrderingOfTwoVariables", n, WithCounter(R"(
var y int
var below int
var above int
    push ref y
    push int 600000
    assign
loop:
    pushvar ref i
    pushvar ref y
    neg
    add
    nonneg
    jnz notbelow
    inc ref below
notbelow:
    pushvar ref y
    pushvar ref i
    neg
    add
    nonneg
    jnz notabove
    inc ref above
notabove:
)" + NextTurn(n)),
            R"(
local y, below, above = 600000, 0, 0
for i = 0, N - 1 do
  if i < y then below = below + 1 end
  if y < i then above = above + 1 end
end
return below, above)",
            {{"below", double(y)}, {"above", double(n - 1 - y)}}});
    }
    {
        std::int32_t a = 0, t = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            a = (i + 3) * 5 / 7;
            t ^= a;
        }
        kernels.push_back({"ThreeOperatorExpression", n, WithCounter(R"(
var k int
var a int
var t int
    push ref k
    push int 3
    assign
loop:
    push ref a
    pushvar ref i
    pushvar ref k
    add
    push int 5
    mul
    push int 7
    div
    assign
    push ref t
    pushvar ref t
    pushvar ref a
    xor
    assign
)" + NextTurn(n)),
            R"(
local k, a, t = 3, 0, 0
for i = 0, N - 1 do
  a = (i + k) * 5 // 7
  t = t ~ a
end
return a, t)",
            {{"a", double(a)}, {"t", double(t)}}});
    }
    {
        std::int32_t r = 0, t = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            r = i + 3 * (i - 2);
            t ^= r;
        }
        kernels.push_back({"RightNestedExpression", n, WithCounter(R"(
var k int
var b int
var r int
var t int
    push ref k
    push int 3
    assign
    push ref b
    push int 2
    assign
loop:
    push ref r
    pushvar ref i
    pushvar ref k
    pushvar ref i
    pushvar ref b
    neg
    add
    mul
    add
    assign
    push ref t
    pushvar ref t
    pushvar ref r
    xor
    assign
)" + NextTurn(n)),
            R"(
local k, b, r, t = 3, 2, 0, 0
for i = 0, N - 1 do
  r = i + k * (i - b)
  t = t ~ r
end
return r, t)",
            {{"r", double(r)}, {"t", double(t)}}});
    }
    {
        constexpr std::int32_t half = 500000;
        kernels.push_back({"UnaryChainAssigned", n, WithCounter(R"(
var x int
var m int
var flag bool
var negatives int
loop:
    push ref x
    pushvar ref i
    push int 500000
    neg
    add
    assign
    push ref flag
    pushvar ref x
    nonneg
    not
    assign
    pushvar ref flag
    jz positive
    inc ref negatives
positive:
    push ref m
    pushvar ref x
    neg
    neg
    assign
)" + NextTurn(n)),
            R"(
local x, m, flag, negatives = 0, 0, false, 0
for i = 0, N - 1 do
  x = i - 500000
  flag = not (x >= 0)
  if flag then negatives = negatives + 1 end
  m = -(-x)
end
return m, negatives)",
            {{"m", double(n - 1 - half)}, {"negatives", double(half)}}});
    }
    {
        // A float sum of integer quotients, a shape of mixed types.
        float s = 0.0f;
        std::int32_t d = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            d = i - 500000;
            s = s + static_cast<float>(d / 100000);
        }
        kernels.push_back({"FloatSumOfQuotients", n, WithCounter(R"(
var d int
var s float
    push ref s
    push float 0
    assign
loop:
    push ref d
    pushvar ref i
    push int 500000
    neg
    add
    assign
    push ref s
    pushvar ref s
    pushvar ref d
    push int 100000
    div
    add
    assign
)" + NextTurn(n)),
            R"(
local d, s = 0, 0.0
for i = 0, N - 1 do
  d = i - 500000
  local q = d // 100000
  if d < 0 and q * 100000 ~= d then q = q + 1 end
  s = s + q
end
return d, s)",
            {{"d", double(d)}, {"s", double(s), 0.5}}});
    }
    {
        // The project script's function runs by name (target -1), as the
        // rooms of a game call the project's; a game-wide counter keeps the
        // calls. The call publishes the caller's globals, the function's run
        // loads them and publishes its own when it returns, and the caller
        // loads them again: Lua does the same with a global, calling the
        // function by name from the project's table, as the Globals kernel
        // keeps its globals in locals for the run.
        constexpr int calls = 300000;
        ScriptKernel kernel{"ProjectFunctionLongName", calls, WithCounter(R"(
var calls int global g_calls
callsite run bench__RunScript 2 int
    push ref calls
    push int 0
    assign
loop:
    push int -1
    push string "count_a_call_of_the_project_function"
    native - run
    popreg
)" + NextTurn(calls)),
            R"(
g_calls = 0
local project = {}
function project.count_a_call_of_the_project_function()
  local calls = g_calls
  calls = calls + 1
  g_calls = calls
end
local calls = g_calls
for i = 1, N do
  g_calls = calls
  project.count_a_call_of_the_project_function()
  calls = g_calls
end
return calls)",
            {{"calls", double(calls)}}};
        kernel.project = R"(
var calls int global g_calls
func count_a_call_of_the_project_function
    inc ref calls
    ret
)";
        kernels.push_back(kernel);
    }
    {
        std::int32_t t = 0;
        for (std::int32_t i = 0; i < n; ++i)
            t ^= TwiceFigure(i);
        kernels.push_back({"PlainNative", n, WithCounter(R"(
var r int
var t int
callsite twice bench__Twice 1 int
loop:
    push ref r
    pushvar ref i
    native - twice
    assign
    push ref t
    pushvar ref t
    pushvar ref r
    xor
    assign
)" + NextTurn(n)),
            R"(
local twice, r, t = bench_twice, 0, 0
for i = 0, N - 1 do
  r = twice(i)
  t = t ~ r
end
return r, t)",
            {{"r", double(TwiceFigure(n - 1))}, {"t", double(t)}}});
    }
}

} // namespace bench
