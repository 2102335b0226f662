#pragma once

// The demo's compiled scripts as the running engine loads them, and where
// their calls end when their code is read instruction by instruction.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cKestruneEngine;
class cKestruneScene;
class cKestruneScript;

namespace vls::test {

// Where the calls of a script's code end, in code order, read from its start
// one instruction after the other.
std::vector<std::uint32_t> CallEndsInCodeOrder(const cKestruneScript& script);

// Every script the demo's data holds, each with what it is, loaded by its
// carrier's own reader in the running engine: the project's, every scene's,
// every dialogue's and every item's. The scenes made for it live as long as
// the set.
class DemoScripts {
public:
    explicit DemoScripts(cKestruneEngine& engine);
    ~DemoScripts();
    DemoScripts(const DemoScripts&) = delete;
    DemoScripts& operator=(const DemoScripts&) = delete;

    struct Entry {
        std::string kind; // project, scene, dialogue or item
        std::string what;
        cKestruneScript* script;
    };
    std::vector<Entry> entries;

private:
    std::vector<cKestruneScene*> scenes_;
    std::vector<std::unique_ptr<cKestruneScript>> dialogues_;
};

} // namespace vls::test
