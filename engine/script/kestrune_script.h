#pragma once

#include "engine/base/dynarray.h"
#include "engine/script/script_format.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_natives.h"
#include "engine/script/script_program.h"
#include "engine/script/script_value.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ScriptBlockFrame;
class SavegameReader;
struct SavegameBlockHeader;

// One saved execution point of a script, for re-entrant runs.
struct ScriptFrameEntry {
    std::uint32_t pc = 0;
    std::uint32_t sp = 0;
    ScriptFrameEntry* next = nullptr;
};

// A compiled script: its code, variables, functions, call sites and its value
// stack. Every script is listed in the engine's live-script list from
// construction to destruction; only listed scripts run.
class cKestruneScript {
public:
    cKestruneScript();
    ~cKestruneScript();
    cKestruneScript(const cKestruneScript&) = delete;
    cKestruneScript& operator=(const cKestruneScript&) = delete;

    // Reads one compiled script from the open datafile slot at its position.
    // 0 when the script loaded, -1 when its data was short or damaged (the
    // failure has been reported; such a script never runs).
    std::int32_t Load(std::int32_t slot);
    // The same from a stream held in memory.
    std::int32_t LoadFromMemory(const std::uint8_t* data, std::size_t size);

    // Runs from a start point: "" = offset 0, "#<offset>" = a resume point,
    // else a function name (ASCII case ignored). 0 after a return, -1 after
    // the end instruction, an error or for a script that is not live, -10 for
    // an unknown function.
    std::int32_t Run(const char* name);
    // Runs from a resume point handed out without a suspension, after the
    // run that made the call has gone on and dropped the call's result: the
    // code at the resume point drops it again, so the run starts on a stack
    // that holds `result` alone. A script that is suspended or running keeps
    // its stack, and a function name runs as Run does.
    std::int32_t RunAfterCall(const char* resumePoint, const ScriptValue& result);

    // The stack encoding; both normalise. Push is false (and reported) when
    // the value does not fit; Pop of an empty stack reports and yields an
    // empty value.
    bool Push(const ScriptValue& value);
    ScriptValue Pop();
    // Reads one typed operand at pc and advances pc.
    ScriptValue DecodeOperand();

    // Most scripts have no global variables: the tables are looked at only
    // for the variables that carry a global name.
    void LoadGlobals()
    {
        if (HasGlobalNamed())
            LoadGlobalsFrom();
    }
    void StoreGlobals() const
    {
        if (HasGlobalNamed())
            StoreGlobalsFrom();
    }

    // The first function whose name equals name without regard to ASCII
    // case, or -1. Natives run the same function again and again (an
    // option's test, a character's handler): the name found last is tried
    // first, as it is, without a call.
    std::int32_t FindFunction(const char* name) const
    {
        if (lastFunction_ >= 0 && functionSlotsFor_ == functions.data && functionSlotsCount_ == functions.count
            && IsLastFunctionName(name))
            return lastFunction_;
        return LookUpFunction(name);
    }

    std::int32_t CallNative(std::uint32_t callSiteIndex, std::uint32_t variableIndex);
    // CallNative's result, or kCallSuspended after a native that suspended
    // the script: the run that made the call then stops.
    static constexpr std::int32_t kCallSuspended = 1;
    std::int32_t CallNativeInRun(std::uint32_t callSiteIndex, std::uint32_t variableIndex);
    // The fast code's runner of a native call (script_typed.h).
    static std::uint64_t RunNativeInFastCode(ScriptFastInstruction& in, ScriptFastState& state,
        ScriptValue* variables, std::uint8_t* code, std::uint32_t chain);
    static std::uint64_t RunOwnFunctionCallInFastCode(ScriptFastInstruction& in, ScriptFastState& state,
        ScriptValue* variables, std::uint8_t* code, std::uint32_t chain);
    static std::uint64_t RunConstantCallInFastCode(ScriptFastInstruction& in, ScriptFastState& state,
        ScriptValue* variables, std::uint8_t* code, std::uint32_t chain);
    template <typename Call, typename Declined>
    static std::uint64_t MakeOwnCall(ScriptFastInstruction& in, Call call, Declined declined,
        ScriptFastState& state, ScriptValue* variables, std::uint8_t* code, std::uint32_t chain);
    // The fast code's runner of a popreg, which writes the run's scratch
    // value (script_fast_call.cpp).
    static std::uint64_t PopScratchInFastCode(ScriptFastInstruction& in, ScriptFastState& state,
        ScriptValue* variables, std::uint8_t* code, std::uint32_t chain);
    static std::int32_t BindNative(const char* name);
    // Natives that run a function of their own script call these around the
    // run, so they are inline; a popped entry is kept for the next push.
    ScriptFrameEntry* PushFrame()
    {
        StoreGlobals();
        if (spareFrame_) {
            *spareFrame_ = ScriptFrameEntry{pc, sp, frames};
            frames = spareFrame_;
            spareFrame_ = nullptr;
        } else {
            frames = new ScriptFrameEntry{pc, sp, frames};
        }
        return frames;
    }
    void PopFrame()
    {
        if (!frames)
            return;
        ScriptFrameEntry* const entry = frames;
        pc = entry->pc;
        sp = entry->sp;
        frames = entry->next;
        delete spareFrame_;
        spareFrame_ = entry;
        LoadGlobals();
    }
    // PushFrame, Run and PopFrame in one, for a native that this script
    // called and that runs a function of it by name. name is read before the
    // run starts, so it may be a text of the native's own call frame.
    std::int32_t RunNested(const char* name)
    {
        PushFrame();
        const std::int32_t result = Run(name);
        PopFrame();
        return result;
    }
    // What the run-by-name native does once it has found its target: the
    // function, of this script or another, runs inside a frame pushed on
    // this one.
    void RunFunctionOf(cKestruneScript* target, const char* name)
    {
        PushFrame();
        target->Run(name);
        PopFrame();
    }

    // Variable i by the DynArray rule; null for a negative index or an empty table.
    ScriptValue* Variable(std::int32_t index)
    {
        if (index < 0 || variables.count <= 0)
            return nullptr;
        return &variables.data[index < variables.count ? index : variables.count - 1];
    }
    const ScriptValue* Variable(std::int32_t index) const
    {
        return const_cast<cKestruneScript*>(this)->Variable(index);
    }
    // Whether code was loaded (a script whose code failed to load never runs).
    bool HasCode() const { return code != nullptr; }
    // What the script is to the game: "project", a scene's or a dialogue's
    // resource name, an inventory item. The machine's reports name it,
    // with the function (or the "#offset") the failing run started at, so
    // that a data author can tell which script failed. Load from a slot
    // takes the slot's resource name unless a role was given before.
    void SetRole(std::string role) { role_ = std::move(role); }
    const std::string& Role() const { return role_; }
    // The place of a report about the run in progress: the role and a
    // colon, when there is a role, and the run's start.
    std::string RunPlace() const;
    // The identity a savegame records for this script: a serial number, never
    // 0, unique among the scripts of the process. A savegame reader hands it
    // back to the script it restores as id, which FindScriptById matches.
    std::uint32_t SaveIdentity() const { return serial_; }
    // Takes a restored identity; a live script that held it gets a fresh one,
    // and later scripts are numbered above it, so identities stay unique.
    void AdoptSaveIdentity(std::uint32_t identity);
    // Replaces the frame list with entries given newest first.
    void ReplaceFrames(const std::vector<ScriptBlockFrame>& entries);
    // Whether a call that a run of this script can reach ends at code offset
    // offset: the natives hand out resume points there and nowhere else.
    bool EndsCall(std::uint32_t offset) const { return offset < callEnds_.size() && callEnds_[offset]; }

    // The "SCR" savegame block (script_savegame.cpp). LoadBlock is false when
    // the payload is damaged or does not fit this script's code; the script
    // is then left as it was. Either way the next header is left in header.
    void SaveBlock(int file, const char* name) const;
    bool LoadBlock(SavegameReader& file, SavegameBlockHeader& header);

    // Fields, in the engine's order. pc and sp are offsets into code and stack.
    std::uint32_t pc = 0;
    std::uint32_t sp = 0; // the last byte written; 0 (the unused first byte) when empty
    std::uint8_t* stack = nullptr;
    ScriptFrameEntry* frames = nullptr; // newest first
    std::uint32_t id = 0;
    std::uint32_t codeSize = 0;
    std::uint32_t variableCount = 0;
    std::uint32_t functionCount = 0;
    std::uint32_t callSiteCount = 0;
    DynArray<ScriptValue> variables;
    DynArray<ScriptCallSite> callSites;
    DynArray<ScriptFunction> functions;
    std::uint8_t* code = nullptr;
    std::int32_t suspendCount = 0;

private:
    struct RunState;
    struct StackItem;
    // Where the run in progress started: a function's code offset (named)
    // or a resume point's, for the place of its reports; the function's
    // name is looked up only when a report needs it.
    struct RunStart {
        std::uint32_t offset = 0;
        bool named = false;
    };

    // Runs the program from pc, or from first (an instruction of the
    // program's tables) when given.
    std::int32_t Execute(RunState& state, const ScriptInstruction* first = nullptr);
    ScriptFastState& FastStateOf(RunState& state);
    // A native's result other than a text, held back from the stack for the
    // fast code, which takes it into the scratch value or a variable when a
    // popreg or a bare assignment follows the call.
    struct HeldResult {
        bool held = false;
        std::uint32_t type = 0;
        std::uint32_t payload = 0;
    };
    // bound is given by the fast code, which gives call sites of the script's
    // own functions a runner of their own: it is set when the call bound its
    // site. Without it such calls are recognised here. held, when given, takes
    // a result other than a text instead of the stack.
    std::int32_t CallNativeBody(
        std::uint32_t callSiteIndex, std::uint32_t variableIndex, bool* bound, HeldResult* held);
    // Whether site is bound, in the native cache installed now, to a native
    // of the RunsCallingScriptFunction form.
    static bool CallsOwnFunction(const ScriptCallSite& site)
    {
        if (site.binding < 0)
            return false;
        const ScriptNativeCache& cache = GetScriptNativeCache();
        return cache.entries.count > 0
            && cache.entries.At(site.binding).form == ScriptNativeForm::RunsCallingScriptFunction;
    }
    static constexpr std::int32_t kNotOwnFunctionCall = 1;
    // top is sp, which the caller has at hand. pushResult: whether the call's
    // result goes on the stack, as a native's does; the fast code may take it
    // into the scratch value instead.
    std::int32_t CallOwnFunction(std::uint32_t top, std::uint32_t siteIndex, std::uint32_t argumentCount,
        std::uint32_t resultType, bool pushResult, ScriptCallTargets targets);
    std::int32_t CallConstantFunction(std::int32_t number, std::uint32_t nameAt, std::uint32_t length,
        std::uint32_t siteIndex, std::uint32_t resultType, bool pushResult, ScriptCallTargets targets);
    cKestruneScript* CallTarget(std::int32_t number, ScriptCallTargets targets);
    // What a call site of a RunsCallingScriptFunction native found the last
    // time it ran a function by name: the name, as the text and as its
    // stack image (its NUL, then its characters last to first), and where
    // the function of that name starts in the script it ran. It holds while
    // the stack holds that image (a name the code pushes as a constant: while
    // the call takes it from the same place in the code), the target is the
    // same script with the same code and function table, and the script is
    // live.
    struct TargetCall {
        std::string text;
        std::string image;
        const cKestruneScript* target = nullptr;
        std::uint32_t serial = 0;
        std::uint64_t program = 0;
        const ScriptFunction* functions = nullptr;
        std::int32_t functionCount = -1;
        // Where the function found starts in the target's code; empty for
        // none.
        std::optional<std::uint32_t> start;
        // The program serial and code offset of the constant the name was
        // taken from, or 0 for a name taken off the stack.
        std::uint64_t namedIn = 0;
        std::uint32_t namedAt = 0;
    };
    // Whether the text on top of the stack, above the run's base, is
    // known's name.
    bool HoldsCallName(const TargetCall& known, std::uint32_t top) const;
    // Where function found (as FindFunction gives it) of script starts.
    static std::optional<std::uint32_t> FunctionStart(const cKestruneScript& script, std::int32_t found)
    {
        if (found < 0)
            return std::nullopt;
        return script.functions.data[found].offset;
    }
    // Whether known holds for target.
    static bool KnowsTarget(const TargetCall& known, const cKestruneScript& target)
    {
        return known.target == &target && known.serial == target.serial_ && known.program == target.program_.serial
            && known.functions == target.functions.data && known.functionCount == target.functions.count;
    }
    TargetCall& RememberTargetCall(std::uint32_t siteIndex, const char* name, std::uint32_t length,
        const cKestruneScript& target, std::int32_t found, std::uint64_t namedIn, std::uint32_t namedAt);
    std::int32_t CallFoundFunction(
        cKestruneScript& target, const TargetCall* known, std::uint32_t resultType, bool pushResult);
    const TargetCall* FindCalledFunction(std::uint32_t siteIndex, const cKestruneScript& target, const char* name,
        std::uint32_t length, std::uint64_t namedIn, std::uint32_t namedAt);
    // Run's steps after the start point is found, for a live script with
    // code: the base of the run (which the start point may not change), the
    // run of the function that starts at code offset start (-10 for none),
    // and the run from pc.
    std::uint32_t EnterBase();
    std::int32_t RunFunctionAt(std::optional<std::uint32_t> start);
    std::int32_t RunFromPc(std::uint32_t base, bool named);
    // A native call from the fast code, whose stack top is state.top: 0 when
    // it goes on with the tables it has and room on the stack, 1 when the run
    // loop must take up pc, sp and the tables again, -1 when the run ends.
    std::int32_t CallNativeInFastCode(
        const ScriptInstruction& call, ScriptFastState& state, bool* bound, HeldResult* held);
    static bool OwnFunctionSiteNow(ScriptFastInstruction& in, const cKestruneScript& script);
    // A run state for the next depth.
    RunState& AddRunState();
    // Runs from pc at depth: a start in the fast code runs there first, and
    // a run that returns from it needs nothing else.
    std::int32_t Start(std::size_t depth);
    std::int32_t LookUpFunction(const char* name) const;
    bool IsLastFunctionName(const char* name) const
    {
        for (const char* last = lastFunctionName_;; ++name, ++last) {
            if (*name != *last)
                return false;
            if (*name == 0)
                return true;
        }
    }
    // The variables with a global name, in table order, each with its entry
    // in the global table (placed for a layout of it). The names come with
    // the compiled script, so the list is made once for a variable table;
    // one that was grown or replaced from outside gets a new one.
    struct GlobalWindow {
        ScriptValue* variable = nullptr;
        ScriptValue* entry = nullptr; // null: the table held no such global
    };
    void ListGlobalNamed() const;
    void PlaceGlobalWindows(ScriptGlobalTable& table) const;
    // Whether the script has windows, told by a flag of its own, as every
    // run and every nested run asks several times. The windows' variables
    // are the variable table's from here to the next change of it, which
    // LoadGlobalsFrom and StoreGlobalsFrom count on.
    bool HasGlobalNamed() const
    {
        if (globalNamedFor_ != variables.data || globalNamedCount_ != variables.count)
            ListGlobalNamed();
        return hasGlobalNamed_;
    }
    void LoadGlobalsFrom();
    void StoreGlobalsFrom() const;
    // What LoadGlobalsFrom and StoreGlobalsFrom leave to the general case,
    // from the window where they met it.
    void LoadGlobalValues(const GlobalWindow* from);
    void StoreGlobalValues(const GlobalWindow* from) const;
    void PublishGlobals(ScriptGlobalTable& table) const;
    // Pops the top value into value as Pop does, reusing value's storage.
    bool PopInto(ScriptValue& value);
    // The same for a native's argument, quicker for short texts.
    bool PopArgument(ScriptValue& argument);
    // The value a popped or decoded item stands for, normalised, into an
    // existing value, reusing its storage.
    void FillValue(const StackItem& item, ScriptValue& value) const;
    void AssignItem(ScriptValue& variable, std::uint32_t type, std::uint32_t payload, const std::string& text) const;
    std::int32_t Fail(const char* message);
    // Fail for a run that stops before it starts, at start.
    std::int32_t FailAt(const char* message, RunStart start);
    // Reports a failure to load, at the role alone.
    void ReportLoadFailure(const char* message) const;
    void ResetTables();
    bool FillTables(DatafileByteReader& reader, const ScriptStreamHeader& header);
    // Makes the program from the loaded code and tables.
    void Translate();
    void FindCallEnds();

    // The lowest byte a pop may consume: a re-entrant run works above the
    // stack top of the run it interrupted.
    std::uint32_t stackBase_ = 0;
    RunStart runStart_;
    std::string role_;
    // What the run loop executes: the code translated once, at load.
    ScriptProgram program_;
    // By code offset, one past the code included: where a reachable call of
    // the program ends.
    std::vector<bool> callEnds_;
    std::uint32_t serial_ = 0;
    // How many runs of this script are in progress (more than one while a
    // native runs it again from inside a call).
    std::int32_t runDepth_ = 0;
    // Set by DeleteScript while a run is in progress: the outermost run
    // deletes the script when it ends.
    bool deletePending_ = false;
    // The run depth at which SuspendScript last suspended the script, while
    // a native called from that depth runs (0: none). The call sees it when
    // the native returns, and that run stops there without running another
    // code byte.
    std::int32_t suspendedAtDepth_ = 0;
    // The text of the last string PopInto took off the stack.
    std::string poppedText_;
    // The entry PopFrame freed last, for PushFrame to reuse; owned.
    ScriptFrameEntry* spareFrame_ = nullptr;
    // One run state per nesting depth, kept from run to run, so that a
    // native that runs this script again sets nothing up but the state's
    // scratch value.
    std::vector<std::unique_ptr<RunState>> runStates_;
    // By call site index; made when a site first runs a function by name.
    std::vector<TargetCall> targetCalls_;
    // The windows, the variable table they were listed for, the global
    // table layout their entries were found in, and the table's names
    // number after this script's last publication that named every entry
    // (0: none).
    mutable std::vector<GlobalWindow> globalWindows_;
    mutable std::uint64_t windowsLayout_ = 0;
    mutable std::uint64_t publishedNames_ = 0;
    mutable const ScriptValue* globalNamedFor_ = nullptr;
    mutable std::int32_t globalNamedCount_ = -1;
    mutable bool hasGlobalNamed_ = false;
    // The function table hashed by ASCII-lowercased name (each slot holds
    // a function index or -1), and the table it was made for.
    mutable std::vector<std::int32_t> functionSlots_;
    mutable const ScriptFunction* functionSlotsFor_ = nullptr;
    mutable std::int32_t functionSlotsCount_ = -1;
    // The name FindFunction was asked for last and what it gave (-1: none).
    mutable char lastFunctionName_[64] = {};
    mutable std::int32_t lastFunction_ = -1;

    friend void DeleteScript(cKestruneScript* script);
    friend std::string SuspendScript(cKestruneScript* script);
};

// Owners delete scripts through this. A native may delete the script that
// called it (its scene, say): the script then leaves the live-script list at
// once, so nothing runs it again, its runs end after the native returns, and
// the object is freed when the outermost run has unwound.
void DeleteScript(cKestruneScript* script);

// Ends every run after this many taken jumps from now on (0: no limit), so
// that code that may loop forever can be run under a budget (fuzzing); as
// many runs may start inside other runs, since functions that call themselves
// more than once loop by their calls.
void SetScriptJumpBudget(std::uint64_t jumps);

// Where the serials given to new scripts stand, and setting them back
// there: scripts made only to be looked at and deleted again (those of the
// scene a load prepares and then refuses) give their serials back, so the
// scripts made next get the identities they would have had without them.
// They are set back only when no script made since the mark is alive.
struct ScriptSerialMark {
    std::uint32_t last = 0;
    bool wrapped = false;
};
ScriptSerialMark MarkScriptSerials();
void ReturnScriptSerials(ScriptSerialMark mark);

// Whether scripts loaded from now on get the fast code (the default). Both
// ways give the same results; off runs every instruction in the run loop, so
// that the two can be compared.
void SetScriptFastCode(bool on);

// Suspension: the object that takes over the work calls Suspend inside the
// native and keeps the returned resume point ("#" + code offset after the
// call); when the work is done it calls Resume, which runs the script from
// there if it is still live.
std::string SuspendScript(cKestruneScript* script);
std::int32_t ResumeScript(cKestruneScript* script, const char* resumePoint);
