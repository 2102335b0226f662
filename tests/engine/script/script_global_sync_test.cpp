// The machine's synchronisation of global windows against a plain model of
// it: FetchGlobal and StoreGlobal of normalised copies, one window at a time,
// on tables and variable lists of the test's own. Scripts and tables go
// through random histories of syncs, engine writes, table changes and
// reloads, and every view of every variable and entry is compared after each
// step.

#include "engine/script/script_format.h"
#include "tests/engine/script/script_test_support.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace vls::test {
namespace {

using Values = std::vector<ScriptValue>;

// One of the five entry names is "g_other", and the scripts' own records only ever take their
// global names from this table.
const char* const kGlobalNames[] = {"g_a", "g_b", "g_c"};
const char* const kVariableNames[] = {"a", "b", "count"};
const char* const kClassNames[] = {"", "cObject", "cCharacter"};
const char* const kTexts[] = {"", "true", "ab", "5", "1.5"};
const std::int32_t kIntegers[] = {0, 1, -1, 7, INT32_MIN, 2147483647};
// 3e9f lies above 2147483647, so it cannot be held in an int32 as is; NAN and the signed zeros
// test views that compare oddly.
const float kFloats[] = {0.0f, -0.0f, 2.5f, 3.9f, 1e7f, -1e-3f, NAN, INFINITY, 3e9f};

// The views a value takes when it is normalised, written out type by type.
void NormaliseInModel(ScriptValue& value)
{
    char text[kScriptFloatTextSize];
    switch (value.type) {
    case kScriptInteger:
        // The conversion rounds to the nearest float, so 2147483647 becomes 2147483648.0f, and
        // that is the value the model expects.
        value.floatValue = static_cast<float>(value.intValue);
        value.boolValue = value.intValue != 0;
        std::snprintf(text, sizeof text, "%" PRId32, value.intValue);
        value.SetText(text);
        value.object = kNoObject;
        break;
    case kScriptFloat:
        // NaN and -0.0f both give false: NaN fails the isnan test, and -0.0f compares equal to
        // 0.0f.
        value.boolValue = value.floatValue != 0.0f && !std::isnan(value.floatValue);
        value.intValue = TruncateScriptFloat(value.floatValue);
        FormatScriptFloat(value.floatValue, text, sizeof text);
        value.SetText(text);
        value.object = kNoObject;
        break;
    case kScriptString:
        // Only the exact text "true" counts as true; numeric text such as "5" is not parsed, so
        // its integer view stays 0.
        value.boolValue = std::strcmp(value.GetText(), "true") == 0;
        value.intValue = 0;
        value.floatValue = 0.0f;
        value.object = kNoObject;
        break;
    case kScriptBoolean:
        // Any nonzero byte becomes 1, so a stored 2 turns into bool 1, int 1, float 1.0f and text
        // "true".
        value.boolValue = value.boolValue != 0;
        value.intValue = value.boolValue;
        value.floatValue = value.boolValue ? 1.0f : 0.0f;
        value.SetText(value.boolValue ? "true" : "false");
        value.object = kNoObject;
        break;
    // Other tags, such as objects, references and tags out of range, keep every view just as
    // written.
    default:
        break;
    }
}

bool IsWindow(const ScriptValue& variable)
{
    // A variable with an empty global name, or with a tag past kScriptObject, is never
    // synchronised.
    return variable.globalName.GetText()[0] != 0 && variable.type <= kScriptObject;
}

const ScriptValue* FirstNamed(const Values& table, const char* globalName)
{
    // Tables may hold several entries of one name because Add appends without checking; only the
    // first of them counts.
    for (const ScriptValue& entry : table) {
        if (std::strcmp(entry.globalName.GetText(), globalName) == 0)
            return &entry;
    }
    return nullptr;
}

// A window takes the entry's type and views and keeps its names; without an
// entry it becomes a fresh value of its own type.
void LoadInModel(Values& variables, const Values& table)
{
    for (ScriptValue& variable : variables) {
        if (!IsWindow(variable))
            continue;
        // This starts as a fresh value of the variable's type, and it is replaced only when an
        // entry is found.
        ScriptValue fetched(variable.type);
        if (const ScriptValue* const entry = FirstNamed(table, variable.globalName.GetText()))
            fetched = *entry;
        // The name, class name and global name are left alone, so the window keeps its identity.
        variable.type = fetched.type;
        variable.SetText(fetched.GetText());
        variable.intValue = fetched.intValue;
        variable.floatValue = fetched.floatValue;
        variable.boolValue = fetched.boolValue;
        variable.object = fetched.object;
    }
}

void StoreInModel(const Values& variables, Values& table)
{
    for (const ScriptValue& variable : variables) {
        if (!IsWindow(variable))
            continue;
        // The variable itself stays unnormalised; only the stored copy is normalised, and it
        // carries the variable's name and class too.
        ScriptValue copy = variable;
        NormaliseInModel(copy);
        bool replaced = false;
        // Only the first matching entry is overwritten, so later duplicates survive.
        for (ScriptValue& entry : table) {
            if (std::strcmp(entry.globalName.GetText(), copy.globalName.GetText()) == 0) {
                entry = copy;
                replaced = true;
                break;
            }
        }
        // A new entry goes at the end, and Differences compares tables in order.
        if (!replaced)
            table.push_back(copy);
    }
}

std::string Describe(const ScriptValue& v)
{
    std::uint32_t bits;
    // The raw bits are printed so that NaN matches NaN as text and -0.0f differs from 0.0f.
    std::memcpy(&bits, &v.floatValue, sizeof bits);
    char views[96];
    std::snprintf(views, sizeof views, " int %" PRId32 " float %08" PRIx32 " bool %u object %" PRIu32, v.intValue,
        bits, static_cast<unsigned>(v.boolValue), v.object);
    // Every field goes into the text, so equal descriptions mean equal values in every view and
    // name.
    return "type " + std::to_string(v.type) + " '" + v.name.GetText() + "' class '" + v.className.GetText()
        + "' global '" + v.globalName.GetText() + "' text '" + v.GetText() + "'" + views;
}

std::string DescribeAll(const ScriptValue* values, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += Describe(values[i]) + "\n";
    return out;
}

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // n must be at least 1; the result lies in 0..n-1, so Below(4) gives 0 to 3.
    std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_); }
    template <typename T, std::size_t N> const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

private:
    std::mt19937 engine_;
};

// A value as engine code leaves it: any type tag, views that need not agree,
// the text stored or kept as a number to spell.
void WriteLikeEngine(ScriptValue& value, Random& random)
{
    // Tags 0..7 cover types that normalising leaves as they are.
    value.type = random.Below(8);
    value.intValue = random.Pick(kIntegers);
    value.floatValue = random.Pick(kFloats);
    // The value 2 is a true that is not canonical; normalising reduces it to 1.
    value.boolValue = static_cast<std::uint8_t>(random.Below(3));
    value.object = random.Below(3);
    // Cases 2 and 3 fall to default, so half the time the text is a stored one from kTexts.
    switch (random.Below(4)) {
    case 0:
        value.SetTextFromInteger(value.intValue);
        break;
    case 1:
        value.SetTextFromFloat(value.floatValue);
        break;
    default:
        value.SetText(random.Pick(kTexts));
        break;
    }
}

ScriptValue EntryLikeEngine(Random& random)
{
    ScriptValue entry;
    WriteLikeEngine(entry, random);
    entry.name = random.Pick(kVariableNames);
    entry.className = random.Pick(kClassNames);
    // One entry in five is named "g_other", which no script record from RandomScriptBytes carries.
    entry.globalName = random.Below(5) == 0 ? "g_other" : random.Pick(kGlobalNames);
    return entry;
}

// Mostly windows of the usual types, now and then a variable reference, a
// tag out of range or a variable of the script alone.
std::vector<std::uint8_t> RandomScriptBytes(Random& random)
{
    ScriptStream stream;
    const std::uint32_t count = 1 + random.Below(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        ScriptVariableRecord record;
        // Three records in four get a usual tag, 1..5; the rest get any tag 0..7.
        record.type = random.Below(4) == 0 ? random.Below(8) : 1 + random.Below(5);
        record.name = random.Pick(kVariableNames);
        record.className = random.Pick(kClassNames);
        // One record in six has no global name, so it belongs to the script alone.
        record.globalName = random.Below(6) == 0 ? "" : random.Pick(kGlobalNames);
        stream.variables.push_back(record);
    }
    // The code only returns, so a run does no more than its load and store.
    stream.code = {kOpReturn, kOpEnd};
    return EncodeScriptStream(stream);
}

class ScriptGlobalSyncTest : public ScriptTest {
protected:
    static constexpr int kScripts = 3;
    static constexpr int kTables = 2;

    void Reload(int s, Random& random)
    {
        const std::vector<std::uint8_t> bytes = RandomScriptBytes(random);
        ASSERT_EQ(scripts[s]->LoadFromMemory(bytes.data(), bytes.size()), 0);
        // The model starts from what loading produced rather than from a prediction of it.
        modelVariables[s].assign(scripts[s]->variables.data, scripts[s]->variables.data + scripts[s]->variables.count);
        // A new load begins with no frames tracked, so the next frame step pushes.
        pushed[s] = 0;
    }

    // Table 0 is the fixture's globals; table 1 is the test's own.
    ScriptGlobalTable& Table(int t) { return t == 0 ? globals : other; }

    // One step of a history; what it did, for the failure message.
    std::string Step(Random& random)
    {
        const int s = static_cast<int>(random.Below(kScripts));
        cKestruneScript& script = *scripts[s];
        Values& model = modelVariables[s];
        // This binds to the model of the table installed at the start of the step; only case 10
        // changes installed, and that case does not use this binding.
        Values& modelTable = modelTables[installed];
        // The weights out of 12 are: store 2, load 2, run 1, frame 1, engine write 2, table edit
        // 1, clear 1, install 1, and 1 that adds a variable or reloads.
        switch (random.Below(12)) {
        case 0:
        case 1:
            script.StoreGlobals();
            StoreInModel(model, modelTable);
            return "store " + std::to_string(s);
        case 2:
        case 3:
            script.LoadGlobals();
            LoadInModel(model, modelTable);
            return "load " + std::to_string(s);
        case 4:
            // A run of "return": a load at the start, a store at the end.
            EXPECT_EQ(script.Run(""), 0);
            LoadInModel(model, modelTable);
            StoreInModel(model, modelTable);
            return "run " + std::to_string(s);
        case 5:
            // A pop happens only after a counted push, mirrored as a load; a push is mirrored as a
            // store.
            if (pushed[s] > 0) {
                --pushed[s];
                script.PopFrame();
                LoadInModel(model, modelTable);
                return "pop frame " + std::to_string(s);
            }
            ++pushed[s];
            script.PushFrame();
            StoreInModel(model, modelTable);
            return "push frame " + std::to_string(s);
        case 6:
        case 7: {
            // Model and script grow and shrink together, so an index into the model is valid in
            // the script's array.
            const std::uint32_t v = random.Below(static_cast<std::uint32_t>(model.size()));
            WriteLikeEngine(script.variables.data[v], random);
            const ScriptValue& written = script.variables.data[v];
            // WriteLikeEngine does not touch the names, so only the type and the views are copied
            // across.
            model[v].type = written.type;
            model[v].SetText(written.GetText());
            model[v].intValue = written.intValue;
            model[v].floatValue = written.floatValue;
            model[v].boolValue = written.boolValue;
            model[v].object = written.object;
            return "engine writes variable " + std::to_string(v) + " of " + std::to_string(s);
        }
        case 8: {
            const int t = static_cast<int>(random.Below(kTables));
            const ScriptValue entry = EntryLikeEngine(random);
            // Add appends even when the name is already there; StoreGlobal replaces the first
            // match without normalising.
            if (random.Below(2) == 0) {
                Table(t).Add(entry);
                modelTables[t].push_back(entry);
                return "add to table " + std::to_string(t);
            }
            Table(t).StoreGlobal(entry);
            StoreInModelAsIs(entry, modelTables[t]);
            return "store global in table " + std::to_string(t);
        }
        case 9: {
            const int t = static_cast<int>(random.Below(kTables));
            Table(t).Clear();
            modelTables[t].clear();
            return "clear table " + std::to_string(t);
        }
        case 10:
            installed = static_cast<int>(random.Below(kTables));
            // Nothing is copied on install; later steps simply read and write the other table and
            // its model.
            SetScriptGlobalTable(&Table(installed));
            return "install table " + std::to_string(installed);
        default:
            if (random.Below(3) == 0) {
                ScriptValue added = EntryLikeEngine(random);
                // The added variable keeps the entry's global name, so it may become a window,
                // even for "g_other".
                script.variables.Add(added);
                model.push_back(added);
                return "engine adds a variable to " + std::to_string(s);
            }
            Reload(s, random);
            return "reload " + std::to_string(s);
        }
    }

    // Mirrors StoreGlobal on the table: the value is kept exactly as given, with no normalising.
    static void StoreInModelAsIs(const ScriptValue& value, Values& table)
    {
        for (ScriptValue& entry : table) {
            if (std::strcmp(entry.globalName.GetText(), value.globalName.GetText()) == 0) {
                entry = value;
                return;
            }
        }
        table.push_back(value);
    }

    // Empty when the machine's state is the model's.
    std::string Differences()
    {
        std::string out;
        for (int s = 0; s < kScripts; ++s) {
            // Values are compared through their descriptions, so a mismatch shows both sides in
            // full.
            const std::string real = DescribeAll(scripts[s]->variables.data, scripts[s]->variables.count);
            const std::string wanted = DescribeAll(modelVariables[s].data(), modelVariables[s].size());
            if (real != wanted)
                out += "script " + std::to_string(s) + " holds\n" + real + "model\n" + wanted;
        }
        for (int t = 0; t < kTables; ++t) {
            std::string real;
            for (std::int32_t i = 0; i < Table(t).Count(); ++i)
                real += Describe(Table(t).Entry(i)) + "\n";
            const std::string wanted = DescribeAll(modelTables[t].data(), modelTables[t].size());
            if (real != wanted)
                out += "table " + std::to_string(t) + " holds\n" + real + "model\n" + wanted;
        }
        return out;
    }

    ScriptGlobalTable other;
    std::unique_ptr<cKestruneScript> scripts[kScripts];
    Values modelVariables[kScripts];
    Values modelTables[kTables];
    int pushed[kScripts] = {};
    int installed = 0;
};

TEST_F(ScriptGlobalSyncTest, RandomHistoriesMatchThePlainModel)
{
    constexpr std::uint32_t kHistories = 400;
    constexpr int kSteps = 60;
    for (std::uint32_t seed = 1; seed <= kHistories; ++seed) {
        Random random(seed);
        // Tables are cleared, table 0 is reinstalled and the scripts are rebuilt, so each seed's
        // history starts from the same state.
        globals.Clear();
        other.Clear();
        installed = 0;
        SetScriptGlobalTable(&globals);
        for (int t = 0; t < kTables; ++t)
            modelTables[t].clear();
        for (int s = 0; s < kScripts; ++s) {
            scripts[s] = std::make_unique<cKestruneScript>();
            Reload(s, random);
        }
        std::string history;
        for (int step = 0; step < kSteps; ++step) {
            history += Step(random) + "\n";
            const std::string differences = Differences();
            // The test stops at the first divergence and reports the seed and every step taken up
            // to it.
            ASSERT_EQ(differences, "") << "seed " << seed << " after\n" << history;
        }
    }
}

} // namespace
} // namespace vls::test
