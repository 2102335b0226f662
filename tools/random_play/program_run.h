#pragma once

// One run of a played program, from its start to its close, however the
// input reaches it: through its input script (the headless backend) or as a
// user's through an X server (a real window of the SDL backend).

#include "tests/e2e/driven_program.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vls::random_play {

struct PlayOptions;

class ProgramRun {
public:
    virtual ~ProgramRun() = default;
    // Empty when the program took the lines and answered after every step.
    virtual std::string Send(const std::vector<std::string>& lines) = 0;
    // Closes the program as the desktop does and says what its end showed
    // (empty for a clean one).
    virtual std::string Close() = 0;
    // The program ended by itself during play, without a fault.
    virtual bool EndedCleanly() const = 0;
};

// `what` ended the run, with what the program's end showed (its exit status
// when known, else it is ended now) when that was a fault.
std::string EndedWith(e2e::DrivenProgram& program, const std::string& what, std::optional<int> status);

// Starts `program` and gives its run.
std::unique_ptr<ProgramRun> StartScriptedRun(e2e::DrivenProgram& program, const PlayOptions& options);
std::unique_ptr<ProgramRun> StartRealWindowRun(e2e::DrivenProgram& program, const PlayOptions& options);

} // namespace vls::random_play
